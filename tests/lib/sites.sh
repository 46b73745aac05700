# shellcheck shell=bash
# The weather site and the news portal, stood in for by a local nginx over HTTPS: inside a
# private mount and network namespace, a hosts file bind-mounted over /etc/hosts sends
# www.tianqi.com and news.baidu.com to 127.0.0.1, where nginx serves the fixtures with a
# certificate for both names. Nothing leaves the machine. Sourced, not run:
#
#   source "$here/lib/sites.sh"
#   sites_enter_namespace "$@"     # first: runs the script again inside the namespace
#   sites_start
#   sites_wait_requests 'GET /beijing' 5

[[ -n ${tovrenic_sites_loaded:-} ]] && return 0
tovrenic_sites_loaded=1
sites_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=common.sh
source "$sites_lib/common.sh"

sites_dir=    # nginx's prefix: configuration, certificate, pages, logs
sites_log=    # the access log: one line a request, "host "request line" and the request headers"
sites_nginx=  # nginx's process id while it runs
# Paths sent without a Content-Length, in chunks as a page made on the fly comes (nginx's SSI
# filter streams them so); set before sites_start, e.g. sites_unsized="/guoji".
sites_unsized=${sites_unsized:-}

# Runs the calling script again, with the same arguments, in a private mount and network
# namespace; there it returns. Needs root (exit 77, skipped, otherwise).
sites_enter_namespace() {
  [[ ${TOVRENIC_NAMESPACE:-} == 1 ]] && return 0
  need_root "a private mount and network namespace needs root"
  exec env TOVRENIC_NAMESPACE=1 unshare --mount --net bash "$0" "$@"
}

# Starts the stand-in: the two hosts on the loopback interface, their pages (the town 北京 at
# https://www.tianqi.com/beijing, the national news at https://news.baidu.com/guonei), and
# nginx; done once it accepts connections. More pages can be added under $sites_dir/weather
# and $sites_dir/news at any time.
sites_start() {
  [[ ${TOVRENIC_NAMESPACE:-} == 1 ]] || fail "sites_start outside the private namespace"
  sites_dir=$(mktemp -d "${TMPDIR:-/tmp}/tovrenic-sites.XXXXXX")
  sites_log=$sites_dir/access.log
  at_exit rm -rf "$sites_dir"
  at_failure sites_show_log

  ip link set lo up
  printf '127.0.0.1 localhost\n127.0.0.1 www.tianqi.com news.baidu.com\n' >"$sites_dir/hosts"
  mount --bind "$sites_dir/hosts" /etc/hosts
  at_exit umount /etc/hosts

  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=www.tianqi.com \
    -addext 'subjectAltName=DNS:www.tianqi.com,DNS:news.baidu.com' \
    -keyout "$sites_dir/key.pem" -out "$sites_dir/cert.pem" 2>/dev/null
  mkdir -p "$sites_dir/weather" "$sites_dir/news" "$sites_dir/logs"
  cp "$sites_lib/../fixtures/weather-beijing.html" "$sites_dir/weather/beijing"  # UTF-8
  iconv -f UTF-8 -t GBK "$sites_lib/../fixtures/news-guonei.html" >"$sites_dir/news/guonei"
  sites_write_config

  nginx -p "$sites_dir" -c "$sites_dir/nginx.conf" &
  sites_nginx=$!
  at_exit sites_stop
  wait_for 30 "nginx to accept connections on 127.0.0.1:443" sites_listening
}

sites_write_config() {
  local path unsized=
  for path in $sites_unsized; do unsized+="location = $path { ssi on; } "; done
  cat >"$sites_dir/nginx.conf" <<CONF
daemon off;
master_process off;
user root;
pid $sites_dir/nginx.pid;
error_log $sites_dir/logs/error.log;
events {}
http {
  log_format headers '\$host "\$request" "\$http_user_agent" "\$http_accept" '
                     '"\$http_accept_encoding" "\$http_accept_language" "\$http_cache_control"';
  access_log $sites_log headers;
  default_type text/html;
  ssl_certificate $sites_dir/cert.pem;
  ssl_certificate_key $sites_dir/key.pem;
  server { listen 127.0.0.1:443 ssl; server_name www.tianqi.com; root $sites_dir/weather; $unsized}
  server { listen 127.0.0.1:443 ssl; server_name news.baidu.com; root $sites_dir/news; $unsized}
}
CONF
}

sites_listening() {
  kill -0 "$sites_nginx" 2>/dev/null ||
    fail "nginx ended at start-up: $(cat "$sites_dir/logs/error.log")"
  (exec 3<>/dev/tcp/127.0.0.1/443) 2>/dev/null && return 0
  seen="connection refused"
  return 1
}

# Stops nginx: from then on every fetch fails.
sites_stop() {
  stop_process "$sites_nginx"
  sites_nginx=
}

sites_show_log() {
  [[ -f $sites_log ]] && sed 's/^/  access: /' "$sites_log"
  return 0
}

# Writes a page of MIB MiB to FILE: HEAD (ASCII) and a line end, then lines of ASCII and
# Chinese in ENCODING (an iconv name; UTF-8 when not given) that hold no field's markers. For
# UTF-16 the head is padded to an even length, so that the lines stay on whole units.
#
#   sites_huge_page FILE MIB HEAD [ENCODING]
sites_huge_page() {
  local file=$1 mib=$2 head=$3$'\n' encoding=${4:-UTF-8} i
  if [[ ${encoding^^} == UTF-16* ]] && ((${#head} % 2)); then head=" $head"; fi
  { yes '<p>今日天气 weather of the day 晴转多云</p>' || true; } | head -n 30000 |
    iconv -f UTF-8 -t "$encoding" >"$file.lines"
  { printf '%s' "$head"; for ((i = 0; i <= mib; i++)); do cat "$file.lines"; done; } |
    head -c $((mib << 20)) >"$file" || true
  rm -f "$file.lines"
  [[ $(stat -c %s "$file") == $((mib << 20)) ]] || fail "could not write the page $file"
}

# Prints how many requests in the access log match PATTERN (grep's basic regular expression).
sites_requests() { grep -c -- "$1" "$sites_log" 2>/dev/null || true; }

# Waits until COUNT requests matching PATTERN are in the access log.
#
#   sites_wait_requests PATTERN COUNT [SECONDS]
sites_wait_requests() {
  wait_for "${3:-60}" "$2 requests matching '$1' in nginx's access log" \
    sites_have_requests "$1" "$2"
}

sites_have_requests() {
  local count
  count=$(sites_requests "$1")
  ((count >= $2)) && return 0
  seen="$count such requests"
  return 1
}

# The request headers the program sends by default, as the access log writes them (a pattern
# for sites_requests): User-Agent, Accept, Accept-Encoding, Accept-Language, Cache-Control.
sites_default_headers='"Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)" "text/html, application/xhtml+xml, \*/\*" "gbk, GB2312" "zh-cn" "no-cache"'

# Checks that the access log holds one briefing's requests and no more: five for the town's
# page (北京) and nine for the section's (the national news), all fourteen with the default
# headers.
sites_check_briefing_requests() {
  local weather news
  weather=$(sites_requests 'GET /beijing')
  news=$(sites_requests 'GET /guonei')
  [[ $weather == 5 && $news == 9 ]] ||
    fail "$weather weather and $news news requests, not five and nine"
  [[ $(sites_requests "$sites_default_headers") == 14 ]] || fail "default request headers"
}

# The blocks of the briefing these pages give, in UTF-8 with CR LF line ends, as the report
# joins them: the weather of 北京, the nine national headlines, and the daily message block for
# MESSAGE (its line breaks become CR LF; no line break after its last line).
sites_weather_block() {
  printf '%s\r\n' '北京早报' '2026年12月11日　星期五' '平均气温：-2℃ 晴' '最低最高：-9 ~ 3℃' \
    '━━━━━━━━━━━━━━'
}

sites_news_block() {
  printf '%s\r\n' '1.全国冬季供暖工作有序推进' '2.多地迎来今冬首场降雪' '3.高铁新线开通运营' \
    '4.科技创新成果发布' '5.农业丰收数据出炉' '6.文化遗产保护新进展' '7.城市更新项目启动' \
    '8.体育赛事精彩纷呈' '9.健康生活小贴士'
}

sites_message_block() {
  printf '%s\r\n' '━━━━━━━━━━━━━━' '每日寄语'
  printf '%s' "${1//$'\n'/$'\r\n'}"
}

# The report these pages give with the daily message MESSAGE, in GBK, as "生成文本" writes it.
sites_report() {
  {
    sites_weather_block
    sites_news_block
    sites_message_block "$1"
  } | iconv -f UTF-8 -t GBK
}

# Waits for the report file REPORT and checks it byte for byte against sites_report MESSAGE.
#
#   sites_check_report REPORT MESSAGE
sites_check_report() {
  wait_for 30 "$1" file_present "$1"
  cmp -s <(sites_report "$2") "$1" ||
    fail "$1 differs: $(iconv -f GBK -t UTF-8 "$1" | od -c | head -20)"
}
