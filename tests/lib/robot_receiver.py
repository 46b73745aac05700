#!/usr/bin/env python3
"""Group robots of DingTalk, Feishu and WeCom, stood in for on 127.0.0.1 over HTTP for the
end-to-end tests of tovrenic-briefing's post. DingTalk's (/dingtalk) and Feishu's (/feishu)
refuse a post whose signature does not match their secret or whose timestamp is an hour off
the clock, as the platforms do; WeCom's (/wecom) takes 2048 bytes of text at most. Each text
taken is appended to RECORD as one JSON line {"robot": ..., "text": ...}.

    robot_receiver.py PORT_FILE RECORD DINGTALK_SECRET FEISHU_SECRET
"""

import base64
import hashlib
import hmac
import json
import os
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

port_file, record, dingtalk_secret, feishu_secret = sys.argv[1:5]


def signature(key, message):
    return base64.b64encode(hmac.new(key.encode(), message.encode(), hashlib.sha256).digest()).decode()


class Robot(BaseHTTPRequestHandler):
    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        body = json.loads(self.rfile.read(int(self.headers["Content-Length"])))
        now = time.time()
        if url.path == "/dingtalk":
            timestamp = query.get("timestamp", ["0"])[0]
            expected = signature(dingtalk_secret, timestamp + "\n" + dingtalk_secret)
            signed = query.get("sign", [""])[0] == expected and abs(int(timestamp) / 1000 - now) < 3600
            text = body["text"]["content"]
            reply = {"errcode": 0, "errmsg": "ok"} if signed else {"errcode": 310000, "errmsg": "sign not match"}
        elif url.path == "/feishu":
            timestamp = body.get("timestamp", "0")
            signed = body.get("sign") == signature(timestamp + "\n" + feishu_secret, "") and abs(
                int(timestamp) - now
            ) < 3600
            text = body["content"]["text"]
            reply = {"code": 0, "msg": "success"} if signed else {"code": 19021, "msg": "sign match fail"}
        else:
            text = body["text"]["content"]
            signed = len(text.encode()) <= 2048
            reply = {"errcode": 0, "errmsg": "ok"} if signed else {"errcode": 40058, "errmsg": "content exceed max length 2048"}
        if signed:
            with open(record, "a", encoding="utf-8") as out:
                out.write(json.dumps({"robot": url.path[1:], "text": text}, ensure_ascii=False) + "\n")
        answer = json.dumps(reply).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *args):
        pass


server = ThreadingHTTPServer(("127.0.0.1", 0), Robot)
with open(port_file + ".tmp", "w") as out:
    out.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
