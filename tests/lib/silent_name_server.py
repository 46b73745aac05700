#!/usr/bin/env python3
"""A name server that never answers: it listens on 127.0.0.1, port 53 (UDP and TCP), writes each
question's name to LOG, a line each, and keeps silent, as a resolver that is down does.

    silent_name_server.py LOG READY_FILE
"""

import socket
import struct
import sys
import threading

log_path, ready = sys.argv[1:3]
log = open(log_path, "a", buffering=1)


def question(packet):
    labels, at = [], 12
    while at < len(packet) and packet[at] != 0:
        length = packet[at]
        labels.append(packet[at + 1 : at + 1 + length].decode("ascii", "replace"))
        at += 1 + length
    return ".".join(labels)


def serve_tcp(listener):
    while True:
        connection, _ = listener.accept()
        data = connection.recv(4096)
        if len(data) > 2:
            log.write(question(data[2:]) + "\n")
        # Kept open and silent until the client gives up.
        threading.Thread(target=lambda c=connection: c.recv(1), daemon=True).start()


udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
udp.bind(("127.0.0.1", 53))
tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
tcp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
tcp.bind(("127.0.0.1", 53))
tcp.listen(16)
threading.Thread(target=serve_tcp, args=(tcp,), daemon=True).start()
open(ready, "w").close()
while True:
    packet, _ = udp.recvfrom(4096)
    log.write(question(packet) + "\n")
