#!/usr/bin/env bash
# The Windows program's benchmarks under Wine, in a prefix of their own made for the run: start-up
# to first paint against a bare Win32 window on a private X display, a 1 MiB request over HTTPS
# against a bare WinHttp GET from a local nginx, and the size of both programs. One line each.
#
#   bench/windows/run-windows-bench.sh BUILD_FOLDER     (the windows-x86 build)
set -euo pipefail

build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../tests/lib/headless.sh
source "$here/../../tests/lib/headless.sh"
headless_start_resetting
work=$headless_dir

export WINEPREFIX=$work/prefix WINEDEBUG=-all LC_ALL=zh_CN.UTF-8
bash "$here/../../tests/windows/wine-prefix.sh" >/dev/null
at_exit wineserver -k

# The page: 1 MiB over HTTPS from nginx on a free port of the loopback interface.
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/site/logs"
python3 -c 'import base64, os, sys; sys.stdout.write(base64.encodebytes(os.urandom(800000)).decode()[:1 << 20])' \
  >"$work/site/page"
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

wine "$build/bench/windows/startup_bench.exe" "${TOVRENIC_STARTUP_ROUNDS:-30}"
wine "$build/bench/windows/request_bench.exe" "https://127.0.0.1:$port/page" \
  "${TOVRENIC_REQUEST_ROUNDS:-40}"
echo "windows sizes: tovrenic.exe $(stat -c %s "$build/win32/tovrenic.exe") bytes," \
  "tovrenic-briefing.exe $(stat -c %s "$build/cli/tovrenic-briefing.exe") bytes"
