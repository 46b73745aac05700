#!/usr/bin/env bash
# Makes the Wine prefix that the Windows tests of one run share (WINEPREFIX), as a Chinese
# Windows is set up: LC_ALL=zh_CN.UTF-8 gives the ANSI code page 936, and 黑体 (SimHei), which
# every Chinese Windows has and Wine lacks, is there: WenQuanYi Zen Hei Mono's glyphs with
# SimHei's names and line height (simhei-standin.py).
set -euo pipefail
: "${WINEPREFIX:?}"
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
/usr/bin/python3 "$(dirname "$0")/simhei-standin.py" "$WINEPREFIX/drive_c/windows/Fonts/simhei.ttf"
# Ended, not left to linger: the next program of the run starts its server afresh.
wineserver -k 2>/dev/null || true
echo "wine-prefix: $WINEPREFIX ready"
