#!/usr/bin/env bash
# The Windows command's peak memory under Wine over the largest page a request takes whole,
# 256 MiB, in UTF-8, in GBK and in UTF-16 (each declared in its head): the weather's five fetches
# get it, the news its usual page, from the stand-in sites in a private namespace (root only). The
# peak is the resident set the kernel counted for the program's process; one line a page.
#
#   bench/windows/huge-page-memory.sh BUILD_FOLDER     (WINEPREFIX: a prefix made for the run)
set -euo pipefail

build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tests/lib/sites.sh
source "$here/../../tests/lib/sites.sh"
# shellcheck source=../../tests/lib/wine.sh
source "$here/../../tests/lib/wine.sh"
sites_enter_namespace "$@"

sites_start
work=$(mktemp -d "${TMPDIR:-/tmp}/tovrenic-memory.XXXXXX")
at_exit rm -rf "$work"
wine_own_prefix "$work"
bits=32
[[ $(file -b "$build/cli/tovrenic-briefing.exe") == *x86-64* ]] && bits=64

for page in "上海 shanghai UTF-8 utf-8" "广州 guangzhou GBK gbk" "深圳 shenzhen UTF-16LE utf-16le"; do
  read -r town path encoding declared <<<"$page"
  sites_huge_page "$sites_dir/weather/$path" 256 "<html><head><meta charset=\"$declared\"></head>" \
    "$encoding"
  start=$(date +%s%N)
  status=0
  /usr/bin/time -f %M -o "$work/peak" wine "$build/cli/tovrenic-briefing.exe" --town "$town" \
    --max-time 1200 >/dev/null 2>"$work/err" </dev/null || status=$?
  seconds=$((($(date +%s%N) - start) / 1000000))
  # Exit status 3: the page holds none of the weather's markers.
  if [[ $status != 3 ]] || grep -q 'terminate called' "$work/err"; then
    fail "$encoding page: exit status $status: $(iconv -f GBK -t UTF-8 "$work/err" | head -c 2000)"
  fi
  grep -q '^fetch 1/14 .*268435456 bytes' "$work/err" ||
    fail "$encoding page: not taken whole: $(iconv -f GBK -t UTF-8 "$work/err" | head -c 2000)"
  printf 'windows memory: a page of 256 MiB in %s, %d-bit: peak RSS %d MiB in %d.%d s\n' \
    "$encoding" "$bits" $(($(tail -n 1 "$work/peak") / 1024)) $((seconds / 1000)) \
    $((seconds % 1000 / 100))
  rm -f "$sites_dir/weather/$path"
done
