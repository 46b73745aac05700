#!/usr/bin/env bash
# The Windows program end to end, as a person on a Chinese Windows meets it, here under Wine on a
# private X display with a window manager: inside a private mount and network namespace the two
# sites' hosts point to a local nginx over HTTPS (as for the Linux program); xdotool types a
# Chinese town, clicks 查天气 and 全国新闻, types a two-line message, clicks 预览 and 生成文本 and
# answers the notice, copies with 一键复制, and closes with Esc. wx.txt must hold the bytes the
# Linux program writes after the same clicks (the same expected text as briefing_e2e.sh), the
# clipboard the same text. Then tovrenic-briefing.exe gives the same briefing on standard output.
#
#   window_e2e.sh BUILD_FOLDER [DPI]     (WINEPREFIX: the run's prefix, copied for this test)
#
# With DPI (144 for 150 %), the prefix's user runs a screen of a laptop's size at that scale: the
# same clicks land at the scaled places and give the same bytes; the command's checks, which no
# scale touches, are left to the run at 96.
#
# The checks wait_for runs tell what they saw instead in its variable seen:
# shellcheck disable=SC2034
set -euo pipefail

build=$1
dpi=${2:-96}
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib/sites.sh
source "$here/lib/sites.sh"
# shellcheck source=../lib/headless.sh
source "$here/lib/headless.sh"
# shellcheck source=../lib/window.sh
source "$here/lib/window.sh"
# shellcheck source=../lib/wine.sh
source "$here/lib/wine.sh"
# shellcheck source=../lib/robots.sh
source "$here/lib/robots.sh"
sites_enter_namespace "$@"

sites_start
((dpi == 96)) || headless_screen=1920x1080x24
headless_start
headless_start_wm
work=$headless_dir

# A prefix of the test's own, so that its Wine server runs inside the namespace and reaches the
# stand-in sites.
wine_own_prefix "$work"
((dpi == 96)) || wine_set_dpi "$dpi"

# A place of the window definition at the window's scale.
px() { window_px "$dpi" "$1"; }

mkdir -p "$work/bin"
cp "$build/win32/tovrenic.exe" "$work/bin/"
headless_launch wine "$work/bin/tovrenic.exe"
window=$(headless_wait_window '^Tovrenic  ')

message=$'Good morning\nStay warm'
window_briefing wine_fill "$window" "$message" "$dpi"

sites_check_report "$work/bin/wx.txt" "$message"
sites_report "$message" >"$work/expected"
sites_check_briefing_requests

# 一键复制: the same report on the clipboard.
headless_click "$window" "$(px 336)" "$(px 464)"
wait_for 30 "the report on the clipboard" wine_clipboard_is "$(iconv -f GBK -t UTF-8 "$work/expected" | tr -d '\r')"

if [[ -n ${TOVRENIC_SCREENSHOT:-} ]]; then headless_screenshot "$window" "$TOVRENIC_SCREENSHOT"; fi
if ((dpi != 96)); then
  headless_close_with_esc "$window"
  echo "window_e2e at $dpi DPI: all checks passed"
  exit 0
fi

# tovrenic-briefing.exe --image: the preview drawn by the window's own controls, never shown, is
# what the window's picture box shows after the same clicks. Wine needs the X display to make
# any window, shown or not; Windows needs none.
headless_screenshot "$window" "$work/window.png"
status=0
wine "$build/cli/tovrenic-briefing.exe" --town 北京 --message "$message" \
  --image "$(winepath -w "$work")\\preview.png" >/dev/null 2>"$work/image.err" </dev/null || status=$?
[[ $status == 0 ]] || fail "tovrenic-briefing.exe --image: exit status $status: $(iconv -f GBK -t UTF-8 "$work/image.err")"
window_check_preview "$work/window.png" "$work/preview.png" tovrenic-briefing.exe
headless_close_with_esc "$window"

# tovrenic-briefing.exe: the same bytes on standard output, and its diagnostics.
status=0
wine "$build/cli/tovrenic-briefing.exe" --town 北京 --message "$message" \
  >"$work/briefing" 2>"$work/briefing.err" </dev/null || status=$?
[[ $status == 0 ]] || fail "tovrenic-briefing.exe: exit status $status: $(iconv -f GBK -t UTF-8 "$work/briefing.err")"
cmp -s "$work/expected" "$work/briefing" || fail "tovrenic-briefing.exe's briefing differs"
[[ $(grep -c '^fetch [0-9]*/14 https://' "$work/briefing.err") == 14 ]] ||
  fail "tovrenic-briefing.exe: not one diagnostics line per fetch"

# tovrenic-briefing.exe posting to two groups of one configuration, each robot signed (through
# the system's CNG), the town's and the section's pages fetched once for both.
robots_start "$work"
printf '%s' "$message" >"$work/message.txt"
robots_config "$work/groups.conf" message.txt
weather=$(sites_requests 'GET /beijing')
news=$(sites_requests 'GET /guonei')
status=0
wine "$build/cli/tovrenic-briefing.exe" --config "$(winepath -w "$work/groups.conf")" \
  >"$work/briefing" 2>"$work/briefing.err" </dev/null || status=$?
[[ $status == 0 ]] || fail "tovrenic-briefing.exe, two groups: exit status $status: $(iconv -f GBK -t UTF-8 "$work/briefing.err")"
[[ $(sites_requests 'GET /beijing') == $((weather + 5)) && $(sites_requests 'GET /guonei') == $((news + 9)) ]] ||
  fail "tovrenic-briefing.exe: two groups sharing a town and a section fetched more than once"
robots_check "$work/expected"

# Again the same morning: the ledger in %LOCALAPPDATA%\tovrenic, taken under LockFileEx, says
# every group had its briefing, so none gets it twice and nothing is fetched.
posts=$(wc -l <"$robots_dir/received")
weather=$(sites_requests 'GET /beijing')
status=0
wine "$build/cli/tovrenic-briefing.exe" --config "$(winepath -w "$work/groups.conf")" \
  >"$work/briefing" 2>"$work/briefing.err" </dev/null || status=$?
[[ $status == 0 ]] || fail "tovrenic-briefing.exe, the groups again: exit status $status: $(iconv -f GBK -t UTF-8 "$work/briefing.err")"
[[ $(wc -l <"$robots_dir/received") == "$posts" && $(sites_requests 'GET /beijing') == "$weather" ]] ||
  fail "tovrenic-briefing.exe: a group got the briefing twice, or pages were fetched again"
iconv -f GBK -t UTF-8 "$work/briefing.err" | grep -q '^\[post 同事群\] already posted today at ' ||
  fail "tovrenic-briefing.exe: no already-posted line: $(iconv -f GBK -t UTF-8 "$work/briefing.err")"

echo "window_e2e: all checks passed"
