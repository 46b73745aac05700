#!/usr/bin/env bash
# The whole briefing, end to end, with the built program unmodified: inside a private mount and
# network namespace the weather site's and the news portal's hosts point to a local nginx over
# HTTPS; xdotool types a town, clicks 查天气 and 全国新闻, types a two-line message, clicks 预览
# and 生成文本 and dismisses the notice; then wx.txt and nginx's access log are checked. Each
# step waits for what the one before must have produced: the typed text in its control, the
# requests in the access log, the wait cursor gone.
set -euo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/sites.sh
source "$here/lib/sites.sh"
# shellcheck source=lib/headless.sh
source "$here/lib/headless.sh"
# shellcheck source=lib/window.sh
source "$here/lib/window.sh"
sites_enter_namespace "$@"

sites_start
headless_start
headless_launch_copy "$program"
work=$headless_dir
window=$(headless_wait_window '^Tovrenic  ')

# 北京's weather, the national news and a two-line message; 预览; 生成文本 and its notice.
message=$'Good morning\nStay warm'
window_briefing headless_fill "$window" "$message"

sites_check_report "$work/bin/wx.txt" "$message"

# Five requests for the town's page and nine for the section, each with the default headers,
# to the right host.
sites_check_briefing_requests
[[ $(sites_requests '^www.tianqi.com "GET /beijing HTTP/1.1"') == 5 ]] || fail "weather host"
[[ $(sites_requests '^news.baidu.com "GET /guonei HTTP/1.1"') == 9 ]] || fail "news host"

# A screenshot of the filled window for the documentation.
if [[ -n ${TOVRENIC_SCREENSHOT:-} ]]; then headless_screenshot "$window" "$TOVRENIC_SCREENSHOT"; fi

# tovrenic-briefing --image draws the preview with the window's own code, without a display:
# the same pixels as the window's picture box (at 496,18 in the window, 352 by 552 where its
# group box cuts it) after the same clicks.
headless_screenshot "$window" "$work/window.png"
env -u DISPLAY "$(dirname "$program")/../cli/tovrenic-briefing" --town 北京 --news guonei \
  --message "$message" --image "$work/preview.png" >/dev/null 2>"$work/briefing.err" ||
  fail "tovrenic-briefing --image: $(cat "$work/briefing.err")"
window_check_preview "$work/window.png" "$work/preview.png" "the command"

headless_close_with_esc "$window"
echo "briefing_e2e: all checks passed"
