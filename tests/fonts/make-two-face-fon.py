#!/usr/bin/python3
# Writes a Windows .fon holding two raster faces of one family, "Fc Two
# Faces": 10 and 12 points at 72 dpi (10- and 12-pixel ems, 12 and 14 rows),
# each an FNT 2.0 resource in a small NE executable. Codes 32 to 65 ("A");
# the A of the 10-point face is 3 pixels wide, the 12-point face's 5, and
# each is a full block of its face's ink rows, so a table shows which face drew it.
#   make-two-face-fon.py OUTPUT
import struct
import sys

def fnt(points, rows, ascent, a_width, a_rows):
    first, last = 32, 65
    count = last - first + 2  # the characters and the sentinel entry
    header_size, entry = 118, 4
    name = b"Fc Two Faces\0"
    glyphs = []
    for code in range(first, last + 1):
        width = a_width if code == 65 else 2
        columns = (width + 7) // 8
        bits = bytearray(columns * rows)
        if code == 65:
            for r in range(ascent - a_rows, ascent):
                bits[r] = (0xFF << (8 - a_width)) & 0xFF
        glyphs.append((width, bytes(bits)))
    glyphs.append((2, bytes(rows)))  # sentinel
    table_end = header_size + entry * count
    name_offset = table_end
    bits_offset = name_offset + len(name)
    table = b""
    data = b""
    for width, bits in glyphs:
        table += struct.pack("<HH", width, bits_offset + len(data))
        data += bits
    size = bits_offset + len(data)
    h = struct.pack("<HI60s", 0x200, size, b"test font")
    h += struct.pack("<HHHHHHHBBBHB", 0, points, 72, 72, ascent, rows - points, 0, 0, 0, 0, 400, 0)
    h += struct.pack("<HHBHHBBBBH", 0, rows, 0x20 | 1, 3, a_width, first, last, 0, 0, 0)
    h += struct.pack("<IIIIB", 0, name_offset, 0, bits_offset, 0)
    assert len(h) == header_size, len(h)
    return h + table + name + data

faces = [fnt(10, 12, 10, 3, 7), fnt(12, 14, 12, 5, 9)]
mz = bytearray(64)
mz[0:2] = b"MZ"
struct.pack_into("<I", mz, 0x3C, 64)
ne = bytearray(64)
ne[0:2] = b"NE"
struct.pack_into("<HH", ne, 0x24, 64, 64 + 6 + 8 + 12 * len(faces) + 2)
resources = struct.pack("<H", 0)  # alignment shift
resources += struct.pack("<HHI", 0x8008, len(faces), 0)
offset = 64 + 64 + 6 + 8 + 12 * len(faces) + 2 + 2
offset += 16 - offset % 16
entries = b""
placed = b""
for i, data in enumerate(faces):
    entries += struct.pack("<HHHHHH", offset + len(placed), len(data), 0x1C30, 0x8001 + i, 0, 0)
    placed += data
resources += entries + struct.pack("<H", 0) + struct.pack("<H", 0)
out = bytes(mz) + bytes(ne) + resources
out += bytes(offset - len(out)) + placed
with open(sys.argv[1] if len(sys.argv) > 1 else "two-faces.fon", "wb") as f:
    f.write(out)
