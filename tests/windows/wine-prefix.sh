#!/usr/bin/env bash
# Makes the Wine prefix that the Windows tests of one run share (WINEPREFIX), as a Chinese
# Windows is set up: LC_ALL=zh_CN.UTF-8 gives the ANSI code page 936, and 黑体 and SimHei, which
# every Chinese Windows has and Wine lacks, stand for WenQuanYi Zen Hei Mono.
set -euo pipefail
: "${WINEPREFIX:?}"
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
reg=$(mktemp --suffix=.reg)
trap 'rm -f "$reg"' EXIT
printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
  '"黑体"="WenQuanYi Zen Hei Mono"' '"SimHei"="WenQuanYi Zen Hei Mono"' |
  iconv -f UTF-8 -t GBK >"$reg"
wine regedit /S "$reg" >/dev/null 2>&1
# Ended, not left to linger: the next program of the run starts its server afresh.
wineserver -k 2>/dev/null || true
echo "wine-prefix: $WINEPREFIX ready"
