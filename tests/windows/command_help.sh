#!/usr/bin/env bash
# tovrenic-briefing.exe --help under Wine speaks of Windows: its configuration file, state folder
# and scheduler, the ANSI code page; nothing of Linux; every line but the examples' commands
# within 80 columns.
#   command_help.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib/common.sh
source "$here/lib/common.sh"
help=$(wine "$1/cli/tovrenic-briefing.exe" --help </dev/null 2>&1 | iconv -f GBK -t UTF-8)
# Words of Linux, matched as they stand:
# shellcheck disable=SC2016,SC2088
for word in 'XDG_' 'C locale' 'systemd' 'crontab' '~/.config' 'chmod' '$HOME'; do
  [[ $help != *"$word"* ]] || fail "the help speaks of $word"
done
for word in '%APPDATA%\tovrenic\briefing.conf' '%LOCALAPPDATA%\tovrenic' 'ANSI code page' \
  'a task of the Task Scheduler'; do
  [[ $help == *"$word"* ]] || fail "the help does not say $word"
done
too_long=$(python3 -c '
import sys, unicodedata
for line in sys.stdin.read().split("\n"):
    line = line.rstrip("\r")
    width = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)
    if width > 80: print(line)' <<<"$help")
[[ -z $too_long ]] || fail "lines over 80 columns: $too_long"
echo "command_help: the help speaks of Windows"
