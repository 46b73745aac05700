#!/usr/bin/env bash
# The built program under a real X server (Xvfb, no window manager): it fixes its run directory
# whatever directory it starts from (it is started from /), opens centred at 867 x 605, writes
# wx.txt next to itself, closes on Esc with exit code 0, and fails with -1 when no window can be
# created.
set -euo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/headless.sh
source "$here/lib/headless.sh"
# shellcheck source=lib/window.sh
source "$here/lib/window.sh"

headless_start
headless_launch_copy "$program"
work=$headless_dir
window=$(headless_wait_window '^Tovrenic  ')

# The run directory is the executable's folder and the current directory after start-up.
[[ $(readlink "/proc/$app_pid/cwd") == "$work/bin" ]] ||
  fail "current directory $(readlink "/proc/$app_pid/cwd")"

geometry=$(timeout 10 xdotool getwindowgeometry --shell "$window") ||
  fail "no geometry of window $window within 10 s"
eval "$geometry"
[[ $WIDTH == 867 && $HEIGHT == 605 ]] || fail "size ${WIDTH}x$HEIGHT"
[[ $X == $(((1280 - 867) / 2)) && $Y == $(((1024 - 605) / 2)) ]] || fail "position $X,$Y"

# 生成文本 writes the start-up report next to the program and says so.
window_write_report "$window"
cmp -s <(window_startup_report) "$work/bin/wx.txt" || fail "wx.txt bytes"

# Esc closes the window; the program ends normally.
headless_close_with_esc "$window"

# No window system at all: an error on standard error and exit code -1.
status=0
DISPLAY=:9999 QT_QPA_PLATFORM=xcb "$work/bin/$(basename "$program")" 2>"$work/err" || status=$?
[[ $status == 255 ]] || fail "exit code $status without a display"
grep -q 'could not be created' "$work/err" || fail "no error text without a display"

echo "program_test: all checks passed"
