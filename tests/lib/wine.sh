# shellcheck shell=bash
# Wine for the Windows tests: a test's own copy of the run's prefix (WINEPREFIX, made by
# tests/windows/wine-prefix.sh), what its user sets there, and the Task Scheduler it offers.
# Sourced, not run:
#
#   source "$here/lib/wine.sh"
#   wine_own_prefix "$work"     # WINEPREFIX is now $work/prefix; its server is ended at exit
#   wine_set_dpi 144            # the user's screen at 150 %, on the display the program uses

[[ -n ${tovrenic_wine_loaded:-} ]] && return 0
tovrenic_wine_loaded=1
wine_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=common.sh
source "$wine_lib/common.sh"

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
