#!/usr/bin/env bash
# The Windows program's benchmarks under Wine, in a prefix of their own made for the run: start-up
# to first paint against a bare Win32 window on a private X display, at 96 DPI and at 144 (150 %),
# a 1 MiB request over HTTPS against a bare WinHttp GET with the same conversion to GBK from a
# local nginx, the command's peak memory over a page of 256 MiB (huge-page-memory.sh; as root
# only) and the size of both programs. One line each.
#
#   bench/windows/run-windows-bench.sh BUILD_FOLDER     (the windows-x86 build)
set -euo pipefail

build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tests/lib/headless.sh
source "$here/../../tests/lib/headless.sh"
# shellcheck source=../../tests/lib/wine.sh
source "$here/../../tests/lib/wine.sh"
headless_start_resetting
work=$headless_dir

export WINEPREFIX=$work/prefix WINEDEBUG=-all LC_ALL=zh_CN.UTF-8
bash "$here/../../tests/windows/wine-prefix.sh" >/dev/null
at_exit wineserver -k

# The page: 1 MiB of HTML in UTF-8 that says so, Chinese text and markup, over HTTPS from nginx
# on a free port of the loopback interface.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/site/logs"
python3 - "$work/site/page" <<'PAGE'
import random, sys
random.seed(7)
words = ["天气", "晴", "多云", "气温", "新闻", "北京", "石家庄", "降雪", "供暖", "高铁"]
page = '<html><head><meta charset="utf-8"><title>页</title></head><body>\n'
while len(page.encode()) < (1 << 20) - 64:
    page += "<li><a href=\"/n/%d.html\">%s</a></li>\n" % (
        random.randrange(10**6), "".join(random.choice(words) for _ in range(8)))
open(sys.argv[1], "w", encoding="utf-8").write(page + "</body></html>\n")
PAGE
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 \
  -keyout "$work/site/key.pem" -out "$work/site/cert.pem" 2>/dev/null
cat >"$work/site/nginx.conf" <<CONF
daemon off;
master_process off;
pid $work/site/nginx.pid;
error_log $work/site/logs/error.log;
events {}
http {
  access_log off;
  server {
    listen 127.0.0.1:$port ssl;
    ssl_certificate $work/site/cert.pem;
    ssl_certificate_key $work/site/key.pem;
    root $work/site;
  }
}
CONF
nginx -p "$work/site" -c "$work/site/nginx.conf" &
nginx_pid=$!
at_exit stop_process "$nginx_pid"
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
wait_for 30 "nginx to listen on port $port" listening

wine "$build/bench/windows/startup_bench.exe" "${TOVRENIC_STARTUP_ROUNDS:-40}"
wine_set_dpi 144
wine "$build/bench/windows/startup_bench.exe" "${TOVRENIC_STARTUP_ROUNDS:-40}"
wine_set_dpi 96
wine "$build/bench/windows/request_bench.exe" "https://127.0.0.1:$port/page" \
  "${TOVRENIC_REQUEST_ROUNDS:-40}"
if ((EUID == 0)); then
  bash "$here/huge-page-memory.sh" "$build"
else
  echo "windows memory: left out: the stand-in sites' namespace needs root" >&2
fi
echo "windows sizes: tovrenic.exe $(stat -c %s "$build/win32/tovrenic.exe") bytes," \
  "tovrenic-briefing.exe $(stat -c %s "$build/cli/tovrenic-briefing.exe") bytes"
