#!/usr/bin/env python3
"""Builds a small symbol font in the Wingdings manner for the tests.

   make-symbol-font.py OUTPUT.ttf

1000 units to the em. Two glyphs, both squares standing on the baseline:
"wide" is 500 x 500 units, "tall" 250 x 750. The Microsoft Symbol cmap (3,0)
maps 0xF041 to "wide" and 0x0042 to "tall" (a code without the 0xF000 offset);
the Macintosh cmap (1,0) disagrees: 0x41 to "tall", 0x42 to "wide". There is
no Unicode cmap, so Windows draws code 65 as "wide" and code 66 as "tall".
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables._c_m_a_p import cmap_format_4, cmap_format_6


def box(width, height):
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    pen.lineTo((0, height))
    pen.lineTo((width, height))
    pen.lineTo((width, 0))
    pen.closePath()
    return pen.glyph()


def main(path):
    order = [".notdef", "wide", "tall"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({})
    fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "wide": box(500, 500), "tall": box(250, 750)})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "wide": (600, 0), "tall": (350, 0)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": "Fc Symbol", "styleName": "Regular"})
    # Bit 31 of the code page ranges: the Symbol character set, as Wingdings says.
    fb.setupOS2(usWinAscent=800, usWinDescent=200, sTypoAscender=800, sTypoDescender=-200,
                ulCodePageRange1=1 << 31)
    fb.setupPost()

    symbol = cmap_format_4(4)
    symbol.platformID, symbol.platEncID, symbol.language = 3, 0, 0
    symbol.cmap = {0xF041: "wide", 0x0042: "tall"}
    mac = cmap_format_6(6)
    mac.platformID, mac.platEncID, mac.language = 1, 0, 0
    mac.cmap = {0x41: "tall", 0x42: "wide"}
    # The Macintosh cmap first, so that a reader taking the first cmap goes wrong.
    fb.font["cmap"].tables = [mac, symbol]
    fb.save(path)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make-symbol-font.py OUTPUT.ttf")
    main(sys.argv[1])
