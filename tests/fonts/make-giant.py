#!/usr/bin/python3
# Writes giant.ttf: units per em 16 and one glyph, a 32,000-unit square,
# mapped from every character of the Windows-1252 code page. Rasterised
# whole it would be 26,000 pixels square at 10 points. Needs python3-fonttools.
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

pen = TTGlyphPen(None)
pen.moveTo((0, -16000)); pen.lineTo((0, 16000)); pen.lineTo((32000, 16000)); pen.lineTo((32000, -16000))
pen.closePath()
codes = {ord(bytes([b]).decode("cp1252", errors="ignore") or "\0") for b in range(32, 256)} - {0}
fb = FontBuilder(16, isTTF=True)
fb.setupGlyphOrder([".notdef", "giant"])
fb.setupCharacterMap({c: "giant" for c in codes})
fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "giant": pen.glyph()})
fb.setupHorizontalMetrics({".notdef": (8, 0), "giant": (8, 0)})
fb.setupHorizontalHeader(ascent=12, descent=-4)
fb.setupNameTable({"familyName": "Giant", "styleName": "Regular"})
fb.setupOS2(usWinAscent=12, usWinDescent=4, sTypoAscender=12, sTypoDescender=-4)
fb.setupPost()
fb.save(sys.argv[1] if len(sys.argv) > 1 else "giant.ttf")
