#!/usr/bin/env bash
# tovrenic-briefing with a name server that never answers, inside a private mount and network
# namespace: each host's first fetch waits for its lookup, the fetches after it fail at once
# with the same failure text, and every diagnostics line gives the system's reason. The name
# server counts the questions: a host is asked for once (its A and AAAA records), not at each of
# its fetches.
#   name_lookup_e2e.sh TOVRENIC-BRIEFING
set -euo pipefail
command=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/sites.sh
source "$here/lib/sites.sh"
# The private namespace the stand-in sites use, without the sites.
sites_enter_namespace "$@"

work=$(mktemp -d "${TMPDIR:-/tmp}/tovrenic-names.XXXXXX")
at_exit rm -rf "$work"
ip link set lo up
printf '127.0.0.1 localhost\n' >"$work/hosts"
mount --bind "$work/hosts" /etc/hosts
at_exit umount /etc/hosts
printf 'nameserver 127.0.0.1\noptions timeout:2 attempts:1\n' >"$work/resolv.conf"
mount --bind "$work/resolv.conf" /etc/resolv.conf
at_exit umount /etc/resolv.conf
python3 "$here/lib/silent_name_server.py" "$work/questions" "$work/ready" &
at_exit kill $!
wait_for 30 "the name server to listen" file_present "$work/ready"

status=0
"$command" --town 北京 --max-time 120 >"$work/out" 2>"$work/err" </dev/null || status=$?
[[ $status == 4 ]] || fail "exit status $status, not 4: $(cat "$work/err")"
for host in www.tianqi.com news.baidu.com; do
  lines=$(grep -c "^fetch [0-9]*/14 https://$host/.*: 711 发送请求失败! ($host: the name could not be resolved), 0 bytes" "$work/err" || true)
  expected=$([[ $host == www.tianqi.com ]] && echo 5 || echo 9)
  [[ $lines == "$expected" ]] || fail "$host: $lines lines with the reason, not $expected: $(cat "$work/err")"
  asked=$(grep -cx "$host" "$work/questions" || true)
  # One lookup asks for the A and the AAAA records, each at most twice (UDP, then TCP).
  ((asked >= 1 && asked <= 4)) || fail "$host was asked for $asked times: not once per run"
done
echo "name_lookup_e2e: a name that cannot be resolved is asked for once per run"
