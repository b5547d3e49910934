#!/bin/bash
# Holds every installed bitmap font to its own pixels and letters:
# - every glyph of the X11 bitmap fonts, Terminus OTB and Wine's .fon fonts,
#   through the check program (build/tests/core/fc_pixel_font_check), which
#   compares each glyph's table pixels with FreeType's own bitmap;
# - each 8-bit misc-fixed font against its ISO10646-1 twin (6x13-ISO8859-5
#   and 6x13): the same code page gives the same table, but for its name.
# Packages: xfonts-base xfonts-75dpi xfonts-100dpi xfonts-terminus
# fonts-terminus-otb fonts-wine.
#   tools/check-pixel-fonts.sh [BUILD_DIR]
set -u
build=${1:-build}
check=$build/tests/core/fc_pixel_font_check
cli=$build/cli/font-converter-cli
shopt -s nullglob
files=(/usr/share/fonts/X11/misc/*.pcf.gz /usr/share/fonts/X11/75dpi/*.pcf.gz /usr/share/fonts/X11/100dpi/*.pcf.gz
  /usr/share/fonts/opentype/terminus/*.otb /usr/share/wine/fonts/*.fon)
status=0
echo "Pixels of every glyph:"
"$check" "${files[@]}" || status=1

# The code page each 8-bit charset's letters are asked in.
declare -A page=([ISO8859-1]=1252 [ISO8859-2]=1250 [ISO8859-4]=1257 [ISO8859-5]=1251 [ISO8859-7]=1253
  [ISO8859-9]=1254 [ISO8859-13]=1257 [ISO8859-15]=1252 [ISO8859-16]=1250 [KOI8-R]=1251 [KOI8-U]=1251)
same=0
differ=0
for f in /usr/share/fonts/X11/misc/*-*.pcf.gz; do
  base=$(basename "$f" .pcf.gz)
  stem=${base%%-*}
  charset=${base#*-}
  twin=/usr/share/fonts/X11/misc/$stem.pcf.gz
  [ -n "${page[$charset]:-}" ] && [ -f "$twin" ] || continue
  # The pixel size from the font's name (-Misc-Fixed-Medium-R-Normal--13-...).
  size=$(zcat "$f" | strings | grep -m 1 '^-' | cut -d- -f8)
  [ -n "$size" ] || continue
  # The codes whose letters the 8-bit charset has: the missing glyph of one
  # font is not the other's.
  range=$(/usr/bin/python3 -c '
import sys
cp, cs = sys.argv[1], sys.argv[2].lower().replace("iso8859-", "iso8859_").replace("koi8-", "koi8_")
codes = []
for b in range(32, 256):
    try:
        bytes([b]).decode("cp" + cp).encode(cs)
        codes.append(str(b))
    except (UnicodeDecodeError, UnicodeEncodeError):
        pass
print(", ".join(codes))' "${page[$charset]}" "$charset")
  args=(--size "${size}px" --range "$range" --codepage "${page[$charset]}")
  a=$("$cli" --font-file "$f" "${args[@]}" 2>&1 | sed '1,4d')
  b=$("$cli" --font-file "$twin" "${args[@]}" 2>&1 | sed '1,4d')
  if [ "$a" = "$b" ]; then
    same=$((same + 1))
  else
    differ=$((differ + 1))
    echo "differs from its twin $stem: $base (code page ${page[$charset]})"
  fi
done
echo "8-bit fonts whose table equals their ISO10646-1 twin's: $same; that differ: $differ"
exit $status
