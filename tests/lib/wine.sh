# shellcheck shell=bash
# Wine for the Windows tests: a test's own copy of the run's prefix (WINEPREFIX, made by
# tests/windows/wine-prefix.sh), what its user sets there, and the Task Scheduler it offers.
# Sourced, not run:
#
#   source "$here/lib/wine.sh"
#   wine_own_prefix "$work"     # WINEPREFIX is now $work/prefix; its server is ended at exit
#   wine_set_dpi 144            # the user's screen at 150 %, on the display the program uses
#   wine_fill "$window" 225 56 北京   # what a control of a Wine window holds, typed (headless.sh)

[[ -n ${tovrenic_wine_loaded:-} ]] && return 0
tovrenic_wine_loaded=1
wine_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=common.sh
source "$wine_lib/common.sh"
# shellcheck source=headless.sh
source "$wine_lib/headless.sh"

# Copies the run's prefix to FOLDER/prefix and exports WINEPREFIX for the copy; its Wine server
# is ended when the script ends. A prefix has one server, which stays in the namespace and on
# the X display it was started in, so a test with a namespace or a display of its own needs a
# prefix of its own; whatever the test changes there stays out of the run's prefix, too.
#
#   wine_own_prefix FOLDER
wine_own_prefix() {
  [[ -n ${WINEPREFIX:-} ]] || fail "no WINEPREFIX: the Wine prefix of the run"
  cp -a "$WINEPREFIX" "$1/prefix"
  export WINEPREFIX=$1/prefix
  at_exit wineserver -k
}

# Sets the scale of the prefix's user's screen where Windows keeps it (LogPixels: 96 for 100 %,
# 144 for 150 %), for the programs started after it. Run it on the X display the program will
# use: the command starts the prefix's server, whose desktop stays on that display.
#
#   wine_set_dpi DPI
wine_set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
}

# Starts the prefix's Task Scheduler service, which tovrenic-briefing.exe --schedule talks to;
# a service already running is no failure.
wine_start_task_scheduler() { wine net start schedule >/dev/null 2>&1 || true; }

# Prints the folder where that service keeps the prefix's tasks, one file a task.
wine_task_folder() { echo "$WINEPREFIX/drive_c/windows/system32/tasks"; }

# Replaces what the edit control at X,Y of WINDOW holds by TEXT (a line break types Return) and
# waits until it holds exactly TEXT: the control's text is selected and copied, and the
# clipboard, which Wine shares with the X display, read back. Wine's edit control takes no
# Ctrl+A; Ctrl+Home and Ctrl+Shift+End select all in both kinds of box. Wine reads the keyboard
# map once, so the Chinese characters go through xdotool's own passing key binding (not
# headless_bind_keys); should a character be lost on the way, the text is typed once more.
wine_fill() {
  local window=$1 x=$2 y=$3 text=$4
  headless_focus "$window"
  headless_click "$window" "$x" "$y"
  for _ in 1 2 3; do
    wine_type "$text"
    if wine_holds "$text"; then
      headless_x xdotool key ctrl+End
      return 0
    fi
  done
  wait_for 30 "the control at $x,$y to hold \"$text\"" wine_holds "$text"
}

wine_type() {
  local lines i
  headless_x xdotool key ctrl+Home ctrl+shift+End BackSpace
  mapfile -t lines <<<"$1"
  for ((i = 0; i < ${#lines[@]}; i++)); do
    ((i == 0)) || headless_x xdotool key Return
    headless_x xdotool type --delay 50 -- "${lines[i]}"
  done
}

wine_holds() {
  local copied
  headless_x xdotool key ctrl+Home ctrl+shift+End ctrl+c
  copied=$(timeout 10 xclip -o -selection clipboard 2>/dev/null | tr -d '\r'; echo x) || true
  copied=${copied%x}
  [[ $copied == "$1" ]] && return 0
  seen="the control holds \"$copied\""
  return 1
}

# Whether the clipboard holds TEXT (line ends as LF), for wait_for.
wine_clipboard_is() {
  local copied
  copied=$(timeout 10 xclip -o -selection clipboard 2>/dev/null | tr -d '\r'; echo x) || true
  copied=${copied%x}
  [[ $copied == "$1" ]] && return 0
  seen="the clipboard holds \"$copied\""
  return 1
}
