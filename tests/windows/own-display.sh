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
: "${WINEPREFIX:?the Wine prefix of the run}"
copy=$(mktemp -d "${TMPDIR:-/tmp}/tovrenic-prefix.XXXXXX")
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  WINEPREFIX=$copy/prefix wineserver -k 2>/dev/null || true
  rm -rf "$copy"
}
trap cleanup EXIT
cp -a "$WINEPREFIX" "$copy/prefix"
export WINEPREFIX=$copy/prefix
status=0
if [[ -n ${TOVRENIC_DPI:-} ]]; then
  # shellcheck disable=SC2016  # expanded by the inner shell
  # A screen of the size such laptops have, which holds the window at that scale.
  xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    wine reg add "HKCU\Control Panel\Desktop" /v LogPixels /t REG_DWORD /d "$0" /f >/dev/null &&
      wine "$@"' "$TOVRENIC_DPI" "$@" || status=$?
else
  xvfb-run -a -s "-screen 0 1280x1024x24" wine "$@" || status=$?
fi
exit "$status"
