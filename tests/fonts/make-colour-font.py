#!/usr/bin/env python3
"""Builds a small colour font for the tests: its glyphs are PNG pictures.

   make-colour-font.py OUTPUT.ttf

One bitmap size, 16 pixels to the em (an 'sbix' strike), over empty
outlines. "A" is a 16 x 16 picture, transparent but for an opaque 6 x 4
block at columns 2-7, rows 3-6 (from the top), and a half-transparent
pixel beside it (column 8, row 3: alpha 127, below the ink's half).
"B" is the same block shifted 4 columns right. The pictures' bottom
edge sits on the baseline.
"""
import struct
import sys
import zlib

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables import sbixGlyph, sbixStrike


def png(width, height, pixel):
    """An RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def block(shift):
    def pixel(x, y):
        if 2 + shift <= x <= 7 + shift and 3 <= y <= 6:
            return (200, 30, 30, 255)
        if x == 8 + shift and y == 3:
            return (200, 30, 30, 127)
        return (0, 0, 0, 0)
    return pixel


def main(path):
    order = [".notdef", "A", "B"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({ord("A"): "A", ord("B"): "B"})
    fb.setupGlyf({name: TTGlyphPen(None).glyph() for name in order})
    fb.setupHorizontalMetrics({name: (1000, 0) for name in order})
    fb.setupHorizontalHeader(ascent=1000, descent=0)
    fb.setupNameTable({"familyName": "Fc Colour", "styleName": "Regular"})
    fb.setupOS2(usWinAscent=1000, usWinDescent=0, sTypoAscender=1000, sTypoDescender=0)
    fb.setupPost()

    strike = sbixStrike.Strike(ppem=16, resolution=72)
    for name, shift in (("A", 0), ("B", 4)):
        strike.glyphs[name] = sbixGlyph.Glyph(glyphName=name, graphicType="png ", imageData=png(16, 16, block(shift)))
    sbix = newTable("sbix")
    sbix.version, sbix.flags = 1, 1
    sbix.strikes = {16: strike}
    fb.font["sbix"] = sbix
    fb.save(path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make-colour-font.py OUTPUT.ttf")
    main(sys.argv[1])
