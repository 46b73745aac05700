#!/usr/bin/env python3
"""Writes a stand-in for 黑体 (SimHei), which every Chinese Windows has and Wine lacks, for the
Windows tests' Wine prefix: WenQuanYi Zen Hei Mono's glyphs, named SimHei and 黑体, with SimHei's
vertical metrics (ascent and descent make one em, 0.86 and 0.14), so that at 14 pixels its lines
step 14 pixels as SimHei's do, not the 18 that WenQuanYi's own metrics give.

    simhei-standin.py OUT.ttf
"""

import sys

from fontTools.ttLib import TTCollection

SOURCE = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"
MONO = 1  # WenQuanYi Zen Hei Mono in the collection


def main():
    font = TTCollection(SOURCE).fonts[MONO]
    em = font["head"].unitsPerEm
    ascent = round(em * 220 / 256)
    descent = em - ascent
    os2, hhea = font["OS/2"], font["hhea"]
    os2.usWinAscent, os2.usWinDescent = ascent, descent
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -descent, 0
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, -descent, 0
    names = font["name"]
    names.names = [n for n in names.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17)]
    for platform, encoding, language in ((3, 1, 0x409), (1, 0, 0)):
        names.setName("SimHei", 1, platform, encoding, language)
        names.setName("Regular", 2, platform, encoding, language)
        names.setName("SimHei Regular", 3, platform, encoding, language)
        names.setName("SimHei", 4, platform, encoding, language)
        names.setName("SimHei", 6, platform, encoding, language)
    names.setName("黑体", 1, 3, 1, 0x804)
    names.setName("黑体", 4, 3, 1, 0x804)
    font.save(sys.argv[1])


if __name__ == "__main__":
    main()
