#!/usr/bin/env bash
# The window as a person meets it on a desktop, against sites that misbehave: the built program
# on a private X display with a window manager (openbox), driven with xdotool, the two sites'
# hosts sent to local servers in a private namespace.
#
#   1. A news page whose nine headlines are each an unbroken run of 256 KiB: the query ends, the
#      window takes the close box at once, and wx.txt holds every byte.
#   2. A server that takes the connection and never answers: during the fetch, the close box
#      and (in a second run) Esc end the program with exit code 0 at once, not when the fetch
#      gives up after 30 s.
#
# Needs root for the namespace (exit 77, skipped, otherwise).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/sites.sh
source "$here/lib/sites.sh"
sites_enter_namespace "$@"
# shellcheck source=lib/headless.sh
source "$here/lib/headless.sh"
# shellcheck source=lib/window.sh
source "$here/lib/window.sh"
program=$1

# Far below the fetch's time-out, far above what closing takes.
close_bound=10

# Closes the program's WINDOW with HOW (close-box or Escape) and expects it to end with exit
# code 0 within close_bound seconds; prints how long it took.
close_at_once() {
  local window=$1 how=$2 start
  start=${EPOCHREALTIME/./}
  if [[ $how == close-box ]]; then
    headless_click_close_box "$window"
  else
    headless_press "$window" "$how"
  fi
  wait_for "$close_bound" "the program to end after $how" process_ended "$app_pid"
  echo "window_manager_e2e: $how: the program ended $(((${EPOCHREALTIME/./} - start) / 1000)) ms after it"
  expect_exit "$app_pid" 0 "$how"
  app_pid=
}

# Succeeds once the silent server's log holds WORD on COUNT lines.
silent_said() {
  local count
  count=$(grep -c "$1" "$work/silent.log" || true)
  ((count >= $2)) && return 0
  # shellcheck disable=SC2034 # read by wait_for when it gives up
  seen="$count lines of the silent server say $1"
  return 1
}

sites_start
headless_start
headless_start_wm

# 1. Nine unbroken headlines of 256 KiB each.
unbroken=$(head -c $((256 * 1024)) /dev/zero | tr '\0' x)
for n in $(seq 9); do
  printf '<li><a href="/n?cmd=1&amp;a=2&pn=%d" target="_blank">%s</a></li>\n' "$n" "$unbroken"
done >"$sites_dir/news/guonei"
headless_launch_copy "$program"
work=$headless_dir
window=$(headless_wait_window '^Tovrenic  ')
# Focused once the window manager has framed and placed it: from then on clicks land.
headless_focus "$window"
headless_click_and_wait_idle "$window" 179 180 "the news query" \
  sites_wait_requests 'GET /guonei' 9
window_write_report "$window"
{
  printf '%s' '石家庄早报' | iconv -f UTF-8 -t GBK
  for n in $(seq 9); do printf '%d.%s\r\n' "$n" "$unbroken"; done
} >"$work/expected"
wait_for 30 "wx.txt next to the program" file_present "$work/bin/wx.txt"
cmp "$work/expected" "$work/bin/wx.txt" || fail "wx.txt lacks bytes of the long headlines"
close_at_once "$window" close-box

# 2. A server that never answers stands in for both sites.
sites_stop
python3 -c '
import socket
server = socket.create_server(("127.0.0.1", 443), backlog=16)
print("listening", flush=True)
held = []
while True:
    connection, _ = server.accept()
    held.append(connection)
    print("accepted", flush=True)
' >"$work/silent.log" 2>&1 &
at_exit stop_process "$!"
at_failure sed 's/^/  silent server: /' "$work/silent.log"
wait_for 30 "the silent server to listen" silent_said listening 1

taken=0
for how in close-box Escape; do
  headless_launch "$work/bin/$(basename "$program")"
  window=$(headless_wait_window '^Tovrenic  ')
  headless_focus "$window"
  headless_click "$window" 428 56  # 查天气
  taken=$((taken + 1))
  wait_for 30 "the weather query to connect to the silent server" silent_said accepted "$taken"
  close_at_once "$window" "$how"
done

echo "window_manager_e2e: all checks passed"
