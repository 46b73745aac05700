# shellcheck shell=bash
# The program's window in the end-to-end tests, the same on both front ends: the places of its
# controls as the window definition gives them (client-area coordinates at 96 DPI, scaled for
# other scales), a whole briefing made with clicks against the stand-in sites (sites.sh), and
# the checks of what the window writes and shows. Sourced, not run:
#
#   source "$here/lib/window.sh"
#   window_briefing headless_fill "$window" "$message"   # a briefing of 北京, the news, MESSAGE
#   window_write_report "$window"                        # 生成文本 and its notice
#   window_check_preview window.png preview.png "the command"

[[ -n ${tovrenic_window_loaded:-} ]] && return 0
tovrenic_window_loaded=1
window_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=headless.sh
source "$window_lib/headless.sh"
# shellcheck source=sites.sh
source "$window_lib/sites.sh"

# Prints the place N of the window definition (an x or a y) at DPI: N at 96, 1.5 N at 144.
#
#   window_px DPI N
window_px() { echo $(($2 * $1 / 96)); }

# Makes a whole briefing in WINDOW, each step waiting for what the one before must have
# produced: 城镇 holds 北京 in place of what was there; 查天气 and 全国新闻 each run to their end
# (their requests in the stand-in's access log, the wait cursor gone); 寄语1 holds MESSAGE (a
# line break types Return); then 预览, 生成文本 and its notice. FILL types into a control as
# headless_fill does (FILL WINDOW X Y TEXT); DPI (96 when not given) is the window's scale.
#
#   window_briefing FILL WINDOW MESSAGE [DPI]
window_briefing() {
  local fill=$1 window=$2 message=$3 dpi=${4:-96}
  "$fill" "$window" "$(window_px "$dpi" 225)" "$(window_px "$dpi" 56)" '北京'
  headless_click_and_wait_idle "$window" "$(window_px "$dpi" 428)" "$(window_px "$dpi" 56)" \
    "the weather query" sites_wait_requests 'GET /beijing' 5
  headless_click_and_wait_idle "$window" "$(window_px "$dpi" 179)" "$(window_px "$dpi" 180)" \
    "the news query" sites_wait_requests 'GET /guonei' 9
  "$fill" "$window" "$(window_px "$dpi" 200)" "$(window_px "$dpi" 345)" "$message"
  headless_click "$window" "$(window_px "$dpi" 428)" "$(window_px "$dpi" 351)"  # 预览
  window_write_report "$window" "$dpi"
}

# Clicks 生成文本 in WINDOW at DPI (96 when not given) and answers the notice that says where
# the report went; wx.txt is then written.
#
#   window_write_report WINDOW [DPI]
window_write_report() {
  headless_click "$1" "$(window_px "${2:-96}" 80)" "$(window_px "${2:-96}" 464)"
  headless_answer '^信息：$' Return
}

# Prints what 生成文本 writes before any query, in GBK: the panels as the window opens them,
# 天气's "石家庄早报" and 新闻's "新闻内容要先生成哦！", with 寄语 empty.
window_startup_report() { printf '%s' '石家庄早报新闻内容要先生成哦！' | iconv -f UTF-8 -t GBK; }

# Checks that PREVIEW, the preview WHO drew, is pixel for pixel the window's picture box in
# SCREENSHOT (a capture of the window at 96 DPI): 352 by 552 at 496,18 of the client area, where
# its group box cuts it. Should they differ, both pictures are left in $TMPDIR to look at.
#
#   window_check_preview SCREENSHOT PREVIEW WHO
window_check_preview() {
  local screenshot=$1 preview=$2 who=$3 box differing
  box=${screenshot%.png}-preview.png
  convert "$screenshot" -crop 352x552+496+18 +repage "$box"
  differing=$(compare -metric AE "$box" "$preview" null: 2>&1 || true)
  [[ $differing == 0 ]] || {
    cp "$box" "$preview" "${TMPDIR:-/tmp}/" 2>/dev/null || true
    fail "$who's preview differs from the window's in $differing pixels"
  }
}
