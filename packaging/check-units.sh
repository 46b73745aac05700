#!/usr/bin/env bash
# tovrenic-briefing's installed files as a system meets them: the systemd user units pass
# systemd-analyze verify (the command they run and the man page they name included), and the
# man page renders without a warning and has a NAME line that whatis can read.
#   packaging/check-units.sh [BUILD_DIR]     (default build/default, built already)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
units=$work/prefix/share/systemd/user
manpage=$work/prefix/share/man/man1/tovrenic-briefing.1
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

for file in "$units/tovrenic-briefing.service" "$units/tovrenic-briefing.timer" "$manpage"; do
  [[ -f $file ]] || fail "not installed: ${file#"$work/prefix/"}"
done
[[ $failed -eq 0 ]] || exit 1

# The user manager's checks need a runtime folder; verify only warns about bad lines, so any
# output at all is a failure.
mkdir -m 700 "$work/runtime"
if ! output=$(XDG_RUNTIME_DIR=$work/runtime MANPATH=$work/prefix/share/man \
  systemd-analyze --user verify --man=yes \
  "$units/tovrenic-briefing.service" "$units/tovrenic-briefing.timer" 2>&1) || [[ -n $output ]]; then
  fail "systemd-analyze verify: ${output:-failed}"
fi
grep -q "^ExecStart=$work/prefix/bin/tovrenic-briefing " "$units/tovrenic-briefing.service" ||
  fail "the service does not run the installed command"

# The drop-ins that --schedule writes (a time, a time zone, a configuration of one's own) are
# read by the same checks, from the user's unit folder.
printf 'town = 北京\n' >"$work/own.conf"
if ! scheduled=$(XDG_CONFIG_HOME=$work/config "$work/prefix/bin/tovrenic-briefing" \
  --config "$work/own.conf" --timezone Asia/Shanghai --schedule 07:05 2>&1); then
  fail "--schedule: $scheduled"
fi
grep -qx 'OnCalendar=\*-\*-\* 07:05:00 Asia/Shanghai' \
  "$work/config/systemd/user/tovrenic-briefing.timer.d/schedule.conf" || fail "the timer's drop-in"
if ! output=$(XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config \
  MANPATH=$work/prefix/share/man systemd-analyze --user verify --man=yes \
  "$units/tovrenic-briefing.service" "$units/tovrenic-briefing.timer" 2>&1) || [[ -n $output ]]; then
  fail "systemd-analyze verify with the drop-ins: ${output:-failed}"
fi

warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manpage" 2>&1 >/dev/null) || true
[[ -z $warnings ]] || fail "man --warnings: $warnings"
lexgrog "$manpage" >/dev/null || fail "lexgrog cannot read the man page's NAME section"
grep -q '^\.SH "EXIT STATUS"\|^\.SS "Exit status:"' "$manpage" || fail "the man page has no exit statuses"

[[ $failed -eq 0 ]] && echo "tovrenic-briefing: units and man page are sound"
exit "$failed"
