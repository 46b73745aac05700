#!/usr/bin/env bash
# tovrenic-briefing.exe --schedule under Wine: the task "Tovrenic briefing" made through the Task
# Scheduler's own interface appears in the prefix's task folder, --schedule off takes it away, and
# taking it away again says there is none. (Wine's service keeps no triggers, command or restart
# settings of a task: what the task holds is tested as the XML the command makes.) A zone by its
# IANA name needs the system's ICU, which Wine lacks: the error says to write the offset.
#   schedule_task.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../lib/wine.sh
source "$here/lib/wine.sh"
command=$build/cli/tovrenic-briefing.exe
tasks=$(wine_task_folder)
run() {
  status=0
  out=$(wine "$command" "$@" 2>&1 </dev/null | iconv -f GBK -t UTF-8 -c) || status=$?
}

wine_start_task_scheduler
run --schedule 06:30
[[ $status == 0 ]] || fail "--schedule 06:30: exit status $status: $out"
[[ $out == *'made the task "Tovrenic briefing" in the Task Scheduler: every day at 06:30, running '*'\tovrenic-briefingw.exe --config "'*'briefing.conf"'* ]] ||
  fail "--schedule 06:30 said: $out"
[[ -f "$tasks/Tovrenic briefing" ]] || fail "no task in $tasks"
# What Wine keeps of the settings (it writes the task as UTF-8).
for kept in '<StartWhenAvailable>true<' '<DisallowStartIfOnBatteries>false<' \
  '<ExecutionTimeLimit>PT1H<' '<Description>Tovrenic'; do
  grep -qF "$kept" "$tasks/Tovrenic briefing" || fail "the task as Wine keeps it lacks $kept"
done

run --schedule off
[[ $status == 0 && $out == *'removed the task "Tovrenic briefing"'* ]] || fail "--schedule off said: $out"
[[ ! -e "$tasks/Tovrenic briefing" ]] || fail "the task is still there"
run --schedule off
[[ $status == 0 && $out == *'there is no task "Tovrenic briefing" to remove'* ]] ||
  fail "--schedule off again said: $out"

run --timezone Asia/Shanghai --schedule 06:30
[[ $status == 2 && $out == *'--timezone must be a fixed offset such as UTC+08:00 here'* ]] ||
  fail "an IANA zone without time-zone data: exit status $status: $out"
echo "schedule_task: all checks passed"
