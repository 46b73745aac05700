#!/usr/bin/env bash
# The Windows program against pages larger than a request accepts, under Wine, inside a private
# mount and network namespace whose stand-in sites (sites.sh) serve them: the weather of 上海 is
# a page of 300 MiB with a Content-Length, the world news one of 300 MiB without (sent in
# chunks), the weather of 广州 a page of 255 MiB that declares UTF-8. Each fetch keeps the first
# 256 MiB, where its read stops, or converts its whole page to GBK; the command writes its
# briefing with one diagnostics line a fetch, and the window, clicked against the same page,
# stays and shows its frame. Meant for the 32-bit build, which has the least room.
#
#   huge_page_e2e.sh BUILD_FOLDER     (WINEPREFIX: the run's prefix, copied for this test)
#
# The checks wait_for runs tell what they saw instead in its variable seen:
# shellcheck disable=SC2034
set -euo pipefail

build=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib/sites.sh
source "$here/lib/sites.sh"
# shellcheck source=../lib/headless.sh
source "$here/lib/headless.sh"
# shellcheck source=../lib/window.sh
source "$here/lib/window.sh"
# shellcheck source=../lib/wine.sh
source "$here/lib/wine.sh"
sites_unsized=/guoji
sites_enter_namespace "$@"

sites_start
headless_start
headless_start_wm
work=$headless_dir
wine_own_prefix "$work"

sites_huge_page "$sites_dir/weather/shanghai" 300 '<html><head><title>Shanghai</title></head><body>' gbk
sites_huge_page "$sites_dir/news/guoji" 300 '<html><body><ul>' gbk
sites_huge_page "$sites_dir/weather/guangzhou" 255 '<html><head><meta charset="utf-8"></head><body>'

# Runs the command with ARGUMENTS, its briefing to NAME.txt and its diagnostics to NAME.err (in
# UTF-8); a run that aborted, or wrote no briefing, fails the test.
run_command() {
  local name=$1 status=0
  shift
  wine "$build/cli/tovrenic-briefing.exe" "$@" --max-time 1200 \
    --output "$(winepath -w "$work/$name.txt")" >/dev/null 2>"$work/$name.gbk" </dev/null || status=$?
  iconv -f GBK -t UTF-8 "$work/$name.gbk" >"$work/$name.err"
  ! grep -q 'terminate called\|bad_alloc' "$work/$name.err" ||
    fail "tovrenic-briefing.exe $*: aborted: $(head -c 2000 "$work/$name.err")"
  # Exit status 3: fields empty, not one of the pages' markers came.
  [[ $status == 3 && -s $work/$name.txt ]] ||
    fail "tovrenic-briefing.exe $*: exit status $status, no briefing: $(head -c 2000 "$work/$name.err")"
  [[ $(grep -c '^fetch [0-9]*/14 https://' "$work/$name.err") == 14 ]] ||
    fail "tovrenic-briefing.exe $*: not one diagnostics line per fetch: $(head -c 2000 "$work/$name.err")"
}

# The weather's five fetches of 上海's 300 MiB, the world news' nine of 300 MiB in chunks: each
# keeps the first 256 MiB, where its read stops (the response's own status stays in the line).
run_command over --town 上海 --news guoji
[[ $(grep -c '^fetch [0-9]*/14 https://.*: 200 OK, 268435456 bytes;' "$work/over.err") == 14 ]] ||
  fail "pages past the limit: not every fetch kept 256 MiB: $(head -c 3000 "$work/over.err")"
iconv -f GBK -t UTF-8 "$work/over.txt" | grep -q '早报' ||
  fail "pages past the limit: the briefing lacks its weather frame"

# 广州's 255 MiB in UTF-8, converted whole.
run_command utf8 --town 广州
[[ $(grep -c '^fetch [1-5]/14 https://.*: 200 OK, 267386880 bytes;' "$work/utf8.err") == 5 ]] ||
  fail "a page of 255 MiB in UTF-8: not every fetch took it whole: $(head -c 3000 "$work/utf8.err")"

# The window: 查天气 for 上海 reads its five pages as far as the limit, then stays, with the
# weather's frame in its panel; 生成文本 writes it to wx.txt.
mkdir -p "$work/bin"
cp "$build/win32/tovrenic.exe" "$work/bin/"
headless_launch wine "$work/bin/tovrenic.exe"
window=$(headless_wait_window '^Tovrenic  ')
wine_fill "$window" "$(window_px 96 225)" "$(window_px 96 56)" '上海'
headless_click_and_wait_idle "$window" "$(window_px 96 428)" "$(window_px 96 56)" \
  "the weather query" sites_wait_requests 'GET /shanghai' 10 900
kill -0 "$app_pid" 2>/dev/null || fail "the window ended during the weather query"
window_write_report "$window"
iconv -f GBK -t UTF-8 "$work/bin/wx.txt" | grep -q '早报' ||
  fail "the window's wx.txt lacks the weather frame: $(iconv -f GBK -t UTF-8 "$work/bin/wx.txt" | head -c 500)"
headless_close_with_esc "$window"

echo "huge_page_e2e: all checks passed"
