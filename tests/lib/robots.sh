# shellcheck shell=bash
# Group robots stood in for on 127.0.0.1 (robot_receiver.py): a signed DingTalk robot, a signed
# Feishu robot and a WeCom robot, for the end-to-end tests of tovrenic-briefing's post. Sourced,
# not run:
#
#   source "$here/lib/robots.sh"
#   robots_start DIR
#   robots_config DIR/briefing.conf MESSAGE_FILE   # two groups sharing 北京, an alert
#   ... run the command with --config DIR/briefing.conf ...
#   robots_check EXPECTED_GBK_BRIEFING

[[ -n ${tovrenic_robots_loaded:-} ]] && return 0
tovrenic_robots_loaded=1
robots_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=common.sh
source "$robots_lib/common.sh"

robots_dir=
robots_port=
robots_dingtalk_secret=SEC0f3a9c5e7b1d2468ace13579bdf02468ace13579bdf02468ace13579bdf0
robots_feishu_secret=qW3rTy7uIoP9aSdF2gHjK4

robots_started() { [[ -s $robots_dir/port ]]; }

# Starts the robots; done once they listen.
robots_start() {
  robots_dir=$1
  python3 "$robots_lib/robot_receiver.py" "$robots_dir/port" "$robots_dir/received" \
    "$robots_dingtalk_secret" "$robots_feishu_secret" &
  at_exit kill $!
  wait_for 30 "the robots to listen" robots_started
  robots_port=$(<"$robots_dir/port")
}

# Writes a configuration of two groups that share the town 北京 and the national news, one signed
# DingTalk robot with its secret in the file, one signed Feishu robot with its secret in a
# file beside it; the message from MESSAGE_FILE (relative paths count from the file's folder).
robots_config() {
  local config=$1 message_file=$2 folder
  folder=$(dirname "$config")
  printf '%s\n' "$robots_feishu_secret" >"$folder/feishu.secret"
  chmod 600 "$folder/feishu.secret"
  cat >"$config" <<CONF
town = 北京
news = guonei
message-file = $message_file

[post 家长群]
url = http://127.0.0.1:$robots_port/dingtalk?access_token=t0k3n-a1b2c3d4e5f6
format = dingtalk
secret = $robots_dingtalk_secret

[post 同事群]
url = http://127.0.0.1:$robots_port/feishu
format = feishu
secret-file = feishu.secret

[alert]
url = http://127.0.0.1:$robots_port/wecom
format = wecom
CONF
  chmod 600 "$config"
}

# Prints the text the robot ROBOT took (UTF-8), its parts joined.
robots_received() {
  python3 -c '
import json, sys
texts = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
sys.stdout.write("".join(t["text"] for t in texts if t["robot"] == sys.argv[2]))' \
    "$robots_dir/received" "$1"
}

# Both groups took the briefing EXPECTED (a GBK file, CR LF) as UTF-8 with LF line ends, signed
# as their robots check; the alert was told nothing.
robots_check() {
  local expected robot
  expected=$(iconv -f GBK -t UTF-8 "$1" | tr -d '\r')
  [[ -f $robots_dir/received ]] || fail "no robot took a post"
  for robot in dingtalk feishu; do
    [[ "$(robots_received "$robot")" == "$expected" ]] ||
      fail "the $robot robot took: $(robots_received "$robot")"
  done
  [[ -z "$(robots_received wecom)" ]] || fail "the alert was told: $(robots_received wecom)"
}
