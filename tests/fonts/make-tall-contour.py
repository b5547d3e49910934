#!/usr/bin/python3
# Writes tall-contour.ttf: units per em 16 and one glyph, a 4-point contour
# whose points climb to y = 81,664 units (each step within a glyph's 16-bit
# deltas; the glyph's own box, 16-bit too, says 32,767), mapped from "A".
# At 9 points it reaches 61,248 pixels above the baseline, beyond the 16-bit
# coordinates of FreeType's monochrome rasteriser (a fuzzed glyph of that
# shape kept a conversion busy for more than ten minutes).
# Needs python3-fonttools.
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

pen = TTGlyphPen(None)
pen.moveTo((0, 0)); pen.lineTo((0, 32767)); pen.lineTo((2000, 65534)); pen.lineTo((2000, 81664))
pen.closePath()
tall = pen.glyph()
fb = FontBuilder(16, isTTF=True)
fb.setupGlyphOrder([".notdef", "tall"])
fb.setupCharacterMap({ord("A"): "tall"})
fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "tall": tall})
fb.setupHorizontalMetrics({".notdef": (8, 0), "tall": (8, 0)})
fb.setupHorizontalHeader(ascent=12, descent=-4)
fb.setupNameTable({"familyName": "Tall Contour", "styleName": "Regular"})
fb.setupOS2(usWinAscent=12, usWinDescent=4, sTypoAscender=12, sTypoDescender=-4)
fb.setupPost()
fb.font.recalcBBoxes = False  # the glyph header's 16-bit box cannot hold 81,664
fb.font["glyf"]["tall"].yMax = 32767
fb.save(sys.argv[1] if len(sys.argv) > 1 else "tall-contour.ttf")
