#!/usr/bin/env bash
# Runs a Windows program that opens windows under Wine on a private X display of its own, in a
# copy of the run's prefix: Wine keeps one desktop per prefix's server, bound to the display it
# was first started on, so programs of other displays (or of none) must not share it.
#
#   own-display.sh PROGRAM.exe [ARG...]     (WINEPREFIX: the run's prefix)
#
# With TOVRENIC_DPI set (144 for 150 %), the copy's user runs the screen at that scale, set where
# Windows keeps it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib/wine.sh
source "$here/lib/wine.sh"
copy=$(mktemp -d "${TMPDIR:-/tmp}/tovrenic-prefix.XXXXXX")
at_exit rm -rf "$copy"
wine_own_prefix "$copy"
status=0
if [[ -n ${TOVRENIC_DPI:-} ]]; then
  # The scale is set inside xvfb-run, on the display the program then uses; a screen of the
  # size such laptops have holds the window at that scale.
  # shellcheck disable=SC2016  # expanded by the inner shell
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    source "$1" && wine_set_dpi "$2" && shift 2 && wine "$@"' own-display \
    "$here/lib/wine.sh" "$TOVRENIC_DPI" "$@" || status=$?
else
  xvfb-run -a -s "-screen 0 1280x1024x24" wine "$@" || status=$?
fi
exit "$status"
