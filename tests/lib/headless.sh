# shellcheck shell=bash
# The program on a private X display, driven the way a user would: Xvfb on a display number it
# picks itself, optionally a window manager, and windows driven by waiting for what is needed
# (mapped, focused, the typed text in the control, the wait cursor gone), never by sleeping.
# Sourced, not run:
#
#   source "$here/lib/headless.sh"
#   headless_start                       # then headless_start_wm for a window manager
#   headless_launch path/to/tovrenic     # or headless_launch_as USER path/to/tovrenic
#   window=$(headless_wait_window '^Tovrenic  ')
#   headless_fill "$window" 225 56 '北京'
#   headless_close_with_esc "$window"
#
# Coordinates are relative to the window's client area, so they hold with and without a frame.

[[ -n ${tovrenic_headless_loaded:-} ]] && return 0
tovrenic_headless_loaded=1
headless_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=common.sh
source "$headless_lib/common.sh"

headless_dir=     # private folder: X authority, logs, captures
headless_wm=      # set while a window manager runs
headless_screen=${headless_screen:-1280x1024x24}  # the screen's size and depth, set before starting
app_pid=          # the program started last by headless_launch or headless_launch_as

# Every X client here is bounded in time, so that a server that stops answering fails the
# script with a message instead of hanging it. The waits' checks give theirs 10 s; what acts
# (keys, clicks, bindings) goes through headless_x, which fails the script, naming the command,
# when it fails or has not finished after 60 s.
headless_x() {
  local status=0
  timeout 60 "$@" || status=$?
  ((status != 124)) || fail "$* did not finish within 60 s"
  ((status == 0)) || fail "$* failed with status $status"
}

# Starts Xvfb and exports DISPLAY and XAUTHORITY for it. Xvfb picks the display number itself
# (-displayfd) and tells it once it accepts clients, so two scripts never take the same number
# and nobody polls for a socket. Only holders of the cookie get in. The server never resets:
# by default it resets whenever its last client leaves, and a client that connects meanwhile
# (the program starting while a wait's xdotool disconnects) is turned away.
headless_start() { headless_start_xvfb -noreset; }

# The same, but the server resets whenever its last client leaves, as Xvfb does by default:
# the start-up benchmark's children have always met a freshly reset server, one after the
# other, and its figures compare with earlier ones only that way.
headless_start_resetting() { headless_start_xvfb; }

headless_start_xvfb() {
  headless_dir=$(mktemp -d "${TMPDIR:-/tmp}/tovrenic-x.XXXXXX")
  at_exit rm -rf "$headless_dir"
  at_failure headless_show_logs

  # The server takes every cookie in its file whatever display it names; clients look theirs
  # up by display, so their file is written once the number is known.
  local cookie number='' fd
  cookie=$(mcookie)
  xauth -f "$headless_dir/server-auth" add :0 . "$cookie" 2>/dev/null
  exec {fd}< <(exec Xvfb -displayfd 3 -auth "$headless_dir/server-auth" "$@" -nolisten tcp \
                 -screen 0 "$headless_screen" 3>&1 >"$headless_dir/xvfb.log" 2>&1)
  at_exit stop_process "$!"
  read -r -t 60 -u "$fd" number || true
  exec {fd}<&-
  [[ $number =~ ^[0-9]+$ ]] || fail "Xvfb gave no display number within 60 s"
  export DISPLAY=:$number XAUTHORITY=$headless_dir/Xauthority
  xauth -f "$XAUTHORITY" add "$DISPLAY" . "$cookie" 2>/dev/null

  # The program must use this display, whatever the caller's environment chose; and a desktop
  # session's private runtime folder spares Qt's warning about its absence.
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    export XDG_RUNTIME_DIR=$headless_dir/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
  fi
}

headless_show_logs() {
  local log
  for log in "$headless_dir"/*.log; do
    [[ -s $log ]] && sed "s|^|  $(basename "$log" .log): |" "$log"
  done
  return 0
}

# Starts a window manager on the display headless_start made: Openbox with the settings in
# openbox.xml beside this file (not the user's), done once it has put up the check window that
# the window-manager hints name, since from then on it manages every window that maps.
headless_start_wm() {
  openbox --sm-disable --config-file "$headless_lib/openbox.xml" >"$headless_dir/wm.log" 2>&1 &
  headless_wm=$!
  at_exit stop_process "$headless_wm"
  wait_for 30 "the window manager to take over $DISPLAY" headless_wm_ready
}

headless_wm_ready() {
  kill -0 "$headless_wm" 2>/dev/null || fail "the window manager ended at start-up"
  local check own
  check=$(timeout 10 xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) || check=
  # A check window that names itself, not one a previous manager left behind.
  if [[ $check == *'window id # '* ]]; then
    own=$(timeout 10 xprop -id "${check##* }" -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null) ||
      own=
    [[ ${own##* } == "${check##* }" ]] && return 0
  fi
  seen="root window: ${check:-no _NET_SUPPORTING_WM_CHECK}"
  return 1
}

# Starts a program in the background from /, its output in the logs shown on failure; its
# process id is app_pid.
headless_launch() {
  (cd / && exec "$@") >>"$headless_dir/program.log" 2>&1 &
  app_pid=$!
  at_exit stop_process "$app_pid"
}

# Starts a private copy of PROGRAM, in $headless_dir/bin, so that its run directory (where it
# writes wx.txt) is a folder of the test's own.
headless_launch_copy() {
  mkdir -p "$headless_dir/bin"
  cp "$1" "$headless_dir/bin/"
  headless_launch "$headless_dir/bin/$(basename "$1")"
}

# The same as the user USER, with a home, a runtime folder and a copy of the cookie of its own:
# the display is private, yet that user reaches it.
headless_launch_as() {
  local user=$1
  shift
  local home=$headless_dir/home-$user
  mkdir -p "$home"
  [[ -d $home/runtime ]] || mkdir -m 700 "$home/runtime"
  cp "$XAUTHORITY" "$home/Xauthority"
  chown -R "$user:" "$home"
  chmod 711 "$headless_dir"
  (cd / && exec runuser -u "$user" -- env -i HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin \
     LANG="${LANG:-C.UTF-8}" DISPLAY="$DISPLAY" XAUTHORITY="$home/Xauthority" \
     XDG_RUNTIME_DIR="$home/runtime" "$@") >>"$headless_dir/program.log" 2>&1 &
  app_pid=$!
  at_exit stop_process "$app_pid"
}

# Waits until a window whose title matches REGEX is mapped and prints its id.
#
#   window=$(headless_wait_window REGEX [SECONDS])
headless_wait_window() {
  wait_for "${2:-60}" "a mapped window titled /$1/" headless_window_mapped "$1"
  echo "$headless_found"
}

headless_found=
headless_window_mapped() {
  headless_found=$(timeout 10 xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) ||
    true
  [[ -n $headless_found ]] && return 0
  if [[ -n $app_pid ]] && ! kill -0 "$app_pid" 2>/dev/null; then
    fail "the program ended before a window titled /$1/ was mapped"
  fi
  seen="mapped windows: $(headless_window_titles)"
  return 1
}

headless_window_titles() {
  local id titles=()
  for id in $(timeout 10 xdotool search --onlyvisible --name '' 2>/dev/null); do
    titles+=("\"$(timeout 10 xdotool getwindowname "$id" 2>/dev/null)\"")
  done
  echo "${titles[*]:-none}"
}

# Gives WINDOW the keyboard focus (through the window manager when one runs) and waits until it
# has it.
headless_focus() {
  local window=$1
  headless_focused "$window" && return 0
  if [[ -n $headless_wm ]]; then
    headless_x xdotool windowactivate "$window"
  else
    headless_x xdotool windowfocus "$window"
  fi
  wait_for 30 "keyboard focus on window $window" headless_focused "$window"
}

headless_focused() {
  local focus name
  focus=$(timeout 10 xdotool getwindowfocus -f 2>/dev/null) || focus=
  [[ $focus == "$1" ]] && return 0
  name=$(timeout 10 xdotool getwindowname "$focus" 2>/dev/null) || name=
  seen="the focus is on ${focus:-no window} \"$name\""
  return 1
}

# Points at X,Y of WINDOW and waits until the pointer is there.
headless_point() {
  timeout 30 xdotool mousemove --sync --window "$1" "$2" "$3" ||
    fail "the pointer did not reach $2,$3 of window $1 within 30 s"
}

# Clicks at X,Y of WINDOW. The server handles the move before the click, so the click lands
# where it points.
headless_click() { headless_x xdotool mousemove --window "$1" "$2" "$3" click 1; }

# Clicks the close box in the frame the window manager drew around WINDOW: the rightmost button
# of the title bar (openbox.xml's layout), found from where the client area is and how wide
# the frame is on each side.
headless_click_close_box() {
  local window=$1 x y client_width extents right top
  [[ -n $headless_wm ]] || fail "no window manager, so no close box (see headless_start_wm)"
  read -r x y client_width < <(timeout 10 xwininfo -id "$window" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
         /^ *Width:/ { w = $NF } END { print x, y, w }')
  # _NET_FRAME_EXTENTS: left, right, top, bottom.
  extents=$(timeout 10 xprop -id "$window" -notype _NET_FRAME_EXTENTS) || extents=
  [[ $extents =~ =\ [0-9]+,\ ([0-9]+),\ ([0-9]+), ]] || fail "window $window has no frame: $extents"
  right=${BASH_REMATCH[1]} top=${BASH_REMATCH[2]}
  ((top > 0)) || fail "window $window has no title bar: $extents"
  headless_x xdotool mousemove "$((x + client_width + right - 10))" "$((y - top / 2))" click 1
}

# Presses KEY (xdotool's names: Escape, Return, ctrl+a) in WINDOW once it has the focus.
headless_press() {
  headless_focus "$1"
  headless_x xdotool key "$2"
}

# Clicks the text control at X,Y of WINDOW, replaces what it holds by TEXT (a line break types
# Return) and waits until the control holds exactly TEXT: selecting all puts it in the primary
# selection, which is read back. The text cursor ends after the text, nothing selected.
#
#   headless_fill WINDOW X Y TEXT
headless_fill() {
  local window=$1 x=$2 y=$3 text=$4
  headless_bind_keys "$text"
  headless_focus "$window"
  headless_click "$window" "$x" "$y"
  headless_x xdotool key ctrl+a
  # xdotool types a line break as Linefeed, which a text box ignores; Return is what a user
  # presses.
  local lines i
  mapfile -t lines <<<"$text"
  for ((i = 0; i < ${#lines[@]}; i++)); do
    ((i == 0)) || headless_x xdotool key Return
    headless_x xdotool type --delay 20 -- "${lines[i]}"
  done
  headless_x xdotool key ctrl+a
  wait_for 30 "the control at $x,$y to hold \"$text\"" headless_selection_is "$text"
  headless_x xdotool key End
}

headless_selection_is() {
  local selection
  # The x keeps trailing line breaks, which command substitution drops.
  selection=$(timeout 10 xclip -o -selection primary 2>/dev/null; echo x) || true
  selection=${selection%x}
  [[ $selection == "$1" ]] && return 0
  seen="the control holds \"$selection\""
  return 1
}

# Gives every character of TEXT that the keyboard map lacks a key of its own, for good. Left
# to itself, xdotool binds such a character to a spare key, presses it and unbinds it at once;
# a busy program that reads the keyboard map after the unbinding then loses the character.
headless_bind_keys() {
  local LC_ALL=C.UTF-8
  local text=$1 keymap code keysym i spare=()
  keymap=$(timeout 10 xmodmap -pke) || fail "xmodmap -pke did not answer within 10 s"
  mapfile -t spare < <(awk 'NF == 3 && $2 > 8 { print $2 }' <<<"$keymap")
  for ((i = 0; i < ${#text}; i++)); do
    printf -v code %d "'${text:i:1}"
    ((code > 127)) || continue  # ASCII is on the keyboard
    printf -v keysym U%04X "$code"
    [[ $keymap =~ [[:space:]]$keysym([[:space:]]|$) ]] && continue
    ((${#spare[@]} > 0)) || fail "no spare key left to bind ${text:i:1} to"
    headless_x xmodmap -e "keycode ${spare[0]} = $keysym $keysym"
    keymap+=$'\n'"keycode ${spare[0]} = $keysym $keysym"
    spare=("${spare[@]:1}")
  done
}

# Prints the cursor shown at the pointer (its serial and name).
headless_cursor() {
  timeout 10 python3 "$headless_lib/pointer_cursor.py" || fail "cannot read the pointer's cursor"
}

headless_cursor_is() {
  local now
  now=$(headless_cursor)
  [[ $now == "$1" ]] && return 0
  seen="cursor $now, not $1"
  return 1
}

# Clicks the control at X,Y of WINDOW whose work shows the wait cursor, runs CHECK (a wait for
# what the work must produce, such as requests in a server's log), then waits until the wait
# cursor is gone: the cursor over the control before the click is the one the idle window
# shows. WHAT names the work.
#
#   headless_click_and_wait_idle WINDOW X Y WHAT CHECK [ARG...]
headless_click_and_wait_idle() {
  local window=$1 x=$2 y=$3 what=$4 idle
  shift 4
  headless_point "$window" "$x" "$y"
  idle=$(headless_cursor)
  headless_click "$window" "$x" "$y"
  "$@"
  wait_for 60 "the end of $what (the cursor back to $idle)" headless_cursor_is "$idle"
}

# Waits until WINDOW is no longer mapped (closed or hidden).
headless_wait_unmapped() {
  wait_for 30 "window $1 to close" headless_unmapped "$1"
}

headless_unmapped() {
  local state
  state=$(timeout 10 xwininfo -id "$1" 2>/dev/null | sed -n 's/^ *Map State: //p') || true
  [[ $state != IsViewable ]] && return 0
  seen="window $1 still mapped"
  return 1
}

# Answers a box titled REGEX (a notice, a question) with KEY once it is mapped and focused, and
# waits until it is gone.
headless_answer() {
  local box
  box=$(headless_wait_window "$1" 30)
  headless_press "$box" "$2"
  headless_wait_unmapped "$box"
}

# Esc closes the program's window WINDOW, and the program ends with exit code 0.
headless_close_with_esc() {
  headless_press "$1" Escape
  expect_exit "$app_pid" 0 "Esc"
  app_pid=
}

# Saves a picture of WINDOW to FILE once it is painted and no longer changes: two captures in
# a row alike, with more than one colour in them.
headless_screenshot() {
  local window=$1 file=$2
  rm -f "$headless_dir/capture.png"
  headless_last_capture=
  wait_for 30 "a settled picture of window $window" headless_settled "$window"
  cp "$headless_dir/capture.png" "$file"
}

headless_last_capture=
headless_settled() {
  local capture=$headless_dir/capture.png new=$headless_dir/capture-new.png signature colours
  timeout 10 import -window "$1" "$new" 2>/dev/null || { seen="no capture of window $1"; return 1; }
  read -r signature colours < <(timeout 10 identify -format '%# %k\n' "$new")
  mv "$new" "$capture"
  if [[ $colours -gt 1 && $signature == "$headless_last_capture" ]]; then return 0; fi
  headless_last_capture=$signature
  seen="a capture with $colours colours, still changing"
  return 1
}
