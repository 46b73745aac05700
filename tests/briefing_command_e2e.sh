#!/usr/bin/env bash
# tovrenic-briefing end to end, the built command unmodified: inside a private mount and network
# namespace the weather site's and the news portal's hosts point to a local nginx over HTTPS.
# The briefing must be byte for byte the wx.txt that briefing_e2e.sh expects of the window for
# the same town, section and message; then the exit statuses and the diagnostics.
# The diagnostics quote the markers a page lacks in backticks, matched here literally:
# shellcheck disable=SC2016
set -euo pipefail

command=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib/sites.sh
source "$here/lib/sites.sh"
# shellcheck source=lib/robots.sh
source "$here/lib/robots.sh"
sites_enter_namespace "$@"

sites_start
work=$sites_dir
mkdir "$work/files"
# The ledger of what went out stays in the test's folder.
export XDG_STATE_HOME=$work/state
# A changed page: the week marker renamed, the now value empty, the range span never closed.
sed -e 's/北京/上海/g' -e 's/<dd class="week">/<dd class="day">/' \
  -e 's#<b>-2</b>#<b></b>#' -e 's#</span>##' \
  "$here/fixtures/weather-beijing.html" >"$work/weather/shanghai"
show_output() {
  local f
  for f in err out; do
    [[ -f $work/$f ]] && iconv -f GBK -t UTF-8 -c "$work/$f" | sed "s/^/  $f: /"
  done
  return 0
}
at_failure show_output

# Runs the command with the remaining arguments: standard output in out, standard error in err,
# the exit status in status.
status=
briefing() {
  status=0
  "$command" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
}
expect_status() { [[ $status == "$1" ]] || fail "$2: exit status $status, expected $1"; }
gbk() { printf '%s' "$1" | iconv -f UTF-8 -t GBK; }

# The window's wx.txt for 北京, 全国新闻 and the two-line message (as briefing_e2e.sh expects it).
message=$'Good morning\nStay warm'
sites_report "$message" >"$work/expected"
{
  sites_weather_block
  sites_news_block
} | iconv -f UTF-8 -t GBK >"$work/expected-no-message"

# All fields found: the window's bytes, status 0, one diagnostics line per fetch naming nothing
# empty, five requests for the town and nine for the section.
briefing --town 北京 --news guonei --message "$message"
expect_status 0 "all fields"
cmp -s "$work/expected" "$work/out" || fail "standard output differs from the window's wx.txt"
[[ $(grep -c '^fetch [0-9]*/14 https://' "$work/err") == 14 ]] || fail "not one line per fetch"
grep -q 'empty' "$work/err" && fail "a field reported empty"
grep -qx 'fetch 1/14 https://www.tianqi.com/beijing: 200 OK, 390 bytes; found: heading' "$work/err" ||
  fail "the first diagnostics line"
grep -qx 'fetch 14/14 https://news.baidu.com/guonei: 200 OK, 885 bytes; found: headline 9' \
  "$work/err" || fail "the last diagnostics line"
[[ $(sites_requests 'GET /beijing') == 5 && $(sites_requests 'GET /guonei') == 9 ]] || fail "requests"
cp "$work/err" "$work/err-all-found"

# The same message from a file with CR LF, and from standard input with LF.
printf 'Good morning\r\nStay warm' >"$work/message.txt"
briefing --town=北京 --message-file "$work/message.txt"
expect_status 0 "message file"
cmp -s "$work/expected" "$work/out" || fail "--message-file differs"
status=0
printf 'Good morning\nStay warm' | "$command" --town 北京 --message-file - >"$work/out" 2>/dev/null ||
  status=$?
expect_status 0 "message on standard input"
cmp -s "$work/expected" "$work/out" || fail "--message-file - differs"

# The C locale, as cron often runs jobs: the arguments are still taken as UTF-8.
LC_ALL=C briefing --town 北京 --message "$message"
expect_status 0 "C locale"
cmp -s "$work/expected" "$work/out" || fail "the C locale changes the briefing"

# UTF-8 on request: the GBK bytes converted, CR LF kept.
briefing --town 北京 --message "$message" --encoding utf-8
expect_status 0 "utf-8"
iconv -f GBK -t UTF-8 "$work/expected" | cmp -s - "$work/out" || fail "--encoding utf-8 differs"

# Into a file: an existing, longer file is replaced whole, nothing else is left behind, and
# nothing goes to standard output.
head -c 5000 /dev/zero >"$work/files/briefing.txt"
briefing --town 北京 --message "$message" --output "$work/files/briefing.txt"
expect_status 0 "--output"
cmp -s "$work/expected" "$work/files/briefing.txt" || fail "--output differs"
[[ ! -s $work/out ]] || fail "--output also wrote to standard output"
[[ $(ls -A "$work/files") == briefing.txt ]] || fail "left behind: $(ls -A "$work/files")"
briefing --town 北京 --output "$work/no-such-folder/briefing.txt"
expect_status 1 "--output into a missing folder"
grep -q 'cannot write .*no-such-folder/briefing.txt: No such file or directory' "$work/err" ||
  fail "no reason for the failed write"

# HOME kept across sudo or setpriv: an ordinary user whose HOME is a folder they may not enter.
# The default configuration file there cannot be read: a warning naming it and the reason, and
# the run goes on without it; the same file named with --config is a bad usage.
mkdir -p "$work/home/.config/tovrenic"
printf 'town = 上海\n' >"$work/home/.config/tovrenic/briefing.conf"
config=$work/home/.config/tovrenic/briefing.conf
as_nobody() {
  status=0
  setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work/home" XDG_CONFIG_HOME= \
    "$command" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
}
if ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$command"; then
  echo "briefing_command_e2e: nobody may not run $command here: the unreadable home is not tried"
else
  as_nobody --town 北京
  expect_status 0 "an unreadable default configuration file"
  grep -qxF "tovrenic-briefing: warning: cannot read the configuration file $config: Permission denied; going on without it" \
    "$work/err" || fail "no warning for the unreadable default configuration file"
  cmp -s "$work/expected-no-message" "$work/out" || fail "the briefing beside the warning"
  as_nobody --town 北京 --config "$config"
  expect_status 2 "an unreadable configuration file named with --config"
  grep -qxF "tovrenic-briefing: cannot read the configuration file $config: Permission denied" \
    "$work/err" || fail "no usage error for the unreadable --config"
  [[ ! -s $work/out ]] || fail "a briefing despite the unreadable --config"
fi

# Without a message no daily-message block; without --news the national section.
briefing --town 北京
expect_status 0 "no message"
cmp -s "$work/expected-no-message" "$work/out" || fail "the briefing without a message"

# Without --town the default town's page, which this server does not have: the 404 page is a
# page all the same, so its fields are empty (3), not failed (4).
before=$(sites_requests 'GET /shijiazhuang')
briefing
expect_status 3 "default town"
[[ $(($(sites_requests 'GET /shijiazhuang') - before)) == 5 ]] || fail "the default town 石家庄"
grep -q '^fetch 1/14 https://www.tianqi.com/shijiazhuang: 404 Not Found, [0-9]* bytes; empty: heading (no `<meta content="天气网（www.tianqi.com）`)$' \
  "$work/err" || fail "the 404 page's diagnostics"

# A changed page: the empty fields are named with the marker the page lacks, status 3, and
# the briefing is still written as the window would write it.
briefing --town 上海
expect_status 3 "missing markers"
cp "$work/err" "$work/err-missing-markers"
grep -qx 'fetch 2/14 https://www.tianqi.com/shanghai: 200 OK, [0-9]* bytes; empty: week text (no `d class="week">`)' \
  "$work/err" || fail "the missing week marker is not named"
grep -q '^fetch 3/14 .*; empty: now value (nothing between `class="now"><b>` and `</b><i`)$' \
  "$work/err" || fail "the empty now value is not named"
grep -qx 'fetch 5/14 https://www.tianqi.com/shanghai: 200 OK, [0-9]* bytes; empty: range span (no `</span>` behind `<span><b>`), range (the range span is empty)' \
  "$work/err" || fail "the missing </span> is not named"
[[ $(grep -c 'empty' "$work/err") == 3 ]] || fail "other fields reported empty"
{
  printf '%s\r\n' '上海早报' '' '平均气温：℃ 晴' '最低最高：℃' '━━━━━━━━━━━━━━'
  sites_news_block
} | iconv -f UTF-8 -t GBK | cmp -s - "$work/out" || fail "the briefing of the changed page"

# The progress line, asked for with standard error in a file.
briefing --town 北京 --progress
expect_status 0 "--progress"
grep -q $'\r\\[#############.\\] 14/14 https://news.baidu.com/guonei' "$work/err" ||
  fail "no progress line"
[[ $(tr '\r' '\n' <"$work/err" | grep -c '^fetch ') == 14 ]] || fail "diagnostics with progress"

# Bad usage: status 2, the problem and the usage on standard error, nothing fetched.
before=$(wc -l <"$sites_log")
while IFS='|' read -r problem args; do
  eval "briefing $args"
  expect_status 2 "$args"
  grep -qF "tovrenic-briefing: $problem" "$work/err" || fail "$args: not \"$problem\""
  grep -q '^Usage: tovrenic-briefing \[--town TOWN\]' "$work/err" || fail "$args: no usage"
  [[ ! -s $work/out ]] || fail "$args: wrote a briefing"
done <<'CASES'
unknown option --bogus|--bogus
unknown option -t|-t 北京
unexpected argument "北京"|北京
--news must be guonei, guoji or finance|--news sport
--town needs a value|--town
--message and --message-file exclude each other|--message hi --message-file "$work/message.txt"
--town is given twice|--town 北京 --town 上海
--encoding must be gbk or utf-8|--encoding latin1
cannot read the message file /nonexistent: No such file or directory|--message-file /nonexistent
the town is not valid UTF-8 text|--town $'\xb1\xb1'
CASES
[[ $(wc -l <"$sites_log") == "$before" ]] || fail "bad usage fetched pages"

briefing --help
expect_status 0 "--help"
grep -q '^  30 6 \* \* 1-5 tovrenic-briefing --town 北京 .*--output ' "$work/out" ||
  fail "--help shows no crontab line"
grep -q '^  tovrenic-briefing --schedule 06:30$' "$work/out" || fail "--help shows no --schedule"

# Two groups of one configuration, each with its signed robot (DingTalk's secret in the file,
# Feishu's in a file of its own), sharing the town and the section: one run, 北京's five pages
# and the section's nine fetched once, both robots given the briefing, the alert told nothing.
robots_start "$work"
robots_config "$work/groups.conf" message.txt
weather=$(sites_requests 'GET /beijing')
news=$(sites_requests 'GET /guonei')
briefing --config "$work/groups.conf"
expect_status 0 "two groups"
[[ ! -s $work/out ]] || fail "the groups' briefings on standard output"
[[ $(sites_requests 'GET /beijing') == $((weather + 5)) && $(sites_requests 'GET /guonei') == $((news + 9)) ]] ||
  fail "two groups sharing a town and a section fetched more than once"
robots_check "$work/expected"
grep -q "\[post 家长群\] posted to http://127.0.0.1:$robots_port/dingtalk?access_token=…: 200 OK" "$work/err" ||
  fail "the DingTalk group's line"
grep -qF "$robots_dingtalk_secret" "$work/err" && fail "the secret on standard error"

# The same configuration again the same morning: every group had its briefing, so nothing is
# fetched or posted, each group says so, and --status tells what went out and when.
posts=$(wc -l <"$robots_dir/received")
requests=$(wc -l <"$sites_log")
briefing --config "$work/groups.conf"
expect_status 0 "the groups again"
[[ $(wc -l <"$robots_dir/received") == "$posts" ]] || fail "a group got the briefing twice"
[[ $(wc -l <"$sites_log") == "$requests" ]] || fail "a run that owed nothing fetched pages"
grep -q '^\[post 家长群\] already posted today at [0-9:]*$' "$work/err" || fail "no already-posted line"
briefing --config "$work/groups.conf" --status
expect_status 0 "--status"
grep -q '^\[post 同事群\] posted today at [0-9:]*$' "$work/out" || fail "--status: no posted line"
grep -q '^last run: started .*, exit status 0$' "$work/out" || fail "--status: no last run"
ls "$XDG_STATE_HOME"/tovrenic/groups.conf-*.ledger >/dev/null || fail "no ledger where it belongs"

# Every fetch failing (nothing listens any more): status 4, the failure text on every line,
# and the bare skeletons of both blocks still written.
sites_stop
briefing --town 北京
expect_status 4 "every fetch failed"
[[ $(grep -c '^fetch [0-9]*/14 https://.*: 711 发送请求失败! (\(www.tianqi.com\|news.baidu.com\): no connection could be made), 0 bytes; empty: ' "$work/err") == 14 ]] ||
  fail "not 14 failure lines, each with the system's reason"
gbk $'早报\r\n\r\n平均气温：℃ \r\n最低最高：℃\r\n━━━━━━━━━━━━━━\r\n1.\r\n2.\r\n3.\r\n4.\r\n5.\r\n6.\r\n7.\r\n8.\r\n9.\r\n' |
  cmp -s - "$work/out" || fail "the skeleton briefing"

if [[ -n ${TOVRENIC_STDERR_SAMPLES:-} ]]; then
  cp "$work/err-all-found" "$TOVRENIC_STDERR_SAMPLES.all-found"
  cp "$work/err-missing-markers" "$TOVRENIC_STDERR_SAMPLES.missing-markers"
fi
echo "briefing_command_e2e: all checks passed"
