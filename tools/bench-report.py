#!/usr/bin/env python3
"""Gathers the figures of every benchmark run into one table: figure, our time, the floor
measured in the same run, their ratio, the goal and whether it is met.

    tools/bench-report.py RESULTS_DIR

RESULTS_DIR holds what tools/dev.sh bench leaves there: text.json (the text primitives and the
regular-expression object), web.json and request.json (Google Benchmark's JSON output) and the
one-line summaries of the briefing, responsiveness and start-up benchmarks (briefing.log,
responsiveness.log, startup.log) and of the Windows program's under Wine (windows.log). The
table is Markdown.
Exits with 1 when a figure is missing, so a benchmark that failed to run is noticed.
"""

import json
import re
import sys
from pathlib import Path

MIB = 1 << 20
KIB = 1 << 10
NUMBER = r"([0-9]+(?:\.[0-9]+)?)"


def load_benchmarks(path):
    """Google Benchmark results by name (only the plain runs, not aggregates)."""
    if not path.exists():
        return {}
    data = json.loads(path.read_text())
    runs = {}
    for run in data.get("benchmarks", []):
        if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
            continue
        runs[run["name"]] = run
    return runs


def milliseconds(run):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run.get("time_unit", "ns")]
    return run["real_time"] * scale


def find(runs, prefix):
    """The run whose name is prefix, or prefix followed by benchmark-added suffixes."""
    for name, run in runs.items():
        if name == prefix or name.startswith(prefix + "/"):
            return run
    return None


def time_text(ms):
    return f"{ms:.3f} ms" if ms < 10 else f"{ms:.1f} ms"


class Table:
    def __init__(self):
        self.rows = []
        self.missing = []

    def add(self, figure, ours, floor, ratio, goal, met):
        self.rows.append((figure, ours, floor, ratio, goal, "yes" if met else "NO"))

    def lack(self, figure):
        self.missing.append(figure)
        self.rows.append((figure, "missing", "", "", "", ""))

    def print(self):
        header = ("figure", "ours", "floor (same run)", "ratio", "goal", "met")
        print("| " + " | ".join(header) + " |")
        print("|" + "|".join("---" for _ in header) + "|")
        for row in self.rows:
            print("| " + " | ".join(row) + " |")


def text_rows(table, runs):
    # Searches against memmem over the same page: the counter vs_memmem is our time over
    # memmem's for the same number of iterations, measured right after ours.
    for routine, case in (("FindText", "absent"), ("FindText", "at_end"),
                          ("FindTextReverse", "absent"), ("TextBetween", "absent"),
                          ("TextBetween", "at_end")):
        for size in (MIB, 8 * MIB):
            figure = f"{routine} {size // MIB} MiB, marker {case.replace('_', ' ')}"
            run = find(runs, f"BM_{routine}/{case}/{size}")
            if run is None or "vs_memmem" not in run:
                table.lack(figure)
                continue
            ours = milliseconds(run)
            ratio = run["vs_memmem"]
            rate = run.get("bytes_per_second", 0) / 1e9
            table.add(figure, f"{time_text(ours)} ({rate:.1f} GB/s)",
                      f"memmem {time_text(ours / ratio)}", f"{ratio:.2f}x",
                      "≥ 1 GB/s, ≤ 4x", rate >= 1 and ratio <= 4)
    # Linear in the text's length: one 8 MiB page against eight 1 MiB pages.
    for routine in ("ReplaceText", "SplitText"):
        figure = f"{routine} 8 MiB vs 8 × 1 MiB"
        large = find(runs, f"BM_{routine}/{8 * MIB}")
        small = find(runs, f"BM_{routine}/{MIB}")
        if large is None or small is None:
            table.lack(figure)
            continue
        ours = milliseconds(large)
        floor = 8 * milliseconds(small)
        table.add(figure, time_text(ours), f"8 × 1 MiB {time_text(floor)}",
                  f"{ours / floor:.2f}x", "≤ 1.5x (linear)", ours / floor <= 1.5)


def regex_rows(table, runs):
    # The regular-expression object against a bare PCRE2-16 loop doing the same work on the
    # same page in the same run: the counter vs_pcre2 is our time over the loop's.
    for routine, what in (("RegexGlobalMatch", "global match"),
                          ("RegexGlobalReplace", "global replace")):
        figure = f"RegexObject {what}, 1 MiB page"
        run = find(runs, f"BM_{routine}")
        if run is None or "vs_pcre2" not in run:
            table.lack(figure)
            continue
        ours = milliseconds(run)
        ratio = run["vs_pcre2"]
        table.add(figure, time_text(ours), f"bare PCRE2-16 {time_text(ours / ratio)}",
                  f"{ratio:.2f}x", "≤ 1.3x", ratio <= 1.3)


def web_rows(table, runs):
    figure = "DecodeResponseBody, 1 MiB UTF-8 page"
    ours = find(runs, "BM_DecodeResponseBody")
    floor = find(runs, "BM_IcuUtf8ToWindows936")
    if ours is None or floor is None:
        table.lack(figure)
        return
    ratio = milliseconds(ours) / milliseconds(floor)
    table.add(figure, time_text(milliseconds(ours)), f"direct ICU {time_text(milliseconds(floor))}",
              f"{ratio:.2f}x", "≤ 1.5x", ratio <= 1.5)


def request_rows(table, runs):
    # The floor sizes its buffer from the Content-Length, as the request routine does.
    for size, label in ((300 * KIB, "300 KB"), (MIB, "1 MiB"), (64 * MIB, "64 MiB")):
        figure = f"WebRequest GET {label} over HTTPS"
        run = find(runs, f"BM_WebRequestGet/{size}")
        if run is None or "vs_sized_curl" not in run:
            table.lack(figure)
            continue
        ours = milliseconds(run)
        ratio = run["vs_sized_curl"]
        table.add(figure, time_text(ours), f"bare libcurl {time_text(ours / ratio)}",
                  f"{ratio:.2f}x", "≤ 1.10x", ratio <= 1.10)


def read(path):
    return path.read_text() if path.exists() else ""


def summary_rows(table, results):
    briefing = read(results / "briefing.log")
    for protocol in ("TLSv1.2", "TLSv1.3"):
        figure = f"briefing over HTTPS ({protocol}): weather + news queries"
        m = re.search(rf"briefing {protocol}: .*? {NUMBER} ms vs 14 bare libcurl fetches "
                      rf"{NUMBER} ms = {NUMBER}x \(goal <= {NUMBER}x\); resumed handshakes "
                      rf"([0-9]+) of ([0-9]+) \(goal ([0-9]+)\)", briefing)
        if not m:
            table.lack(figure)
            table.lack(f"briefing over HTTPS ({protocol}): resumed TLS handshakes")
            continue
        ours, floor, ratio, goal = map(float, m.groups()[:4])
        resumed, requests, wanted = map(int, m.groups()[4:])
        table.add(figure, time_text(ours), f"14 bare libcurl fetches {time_text(floor)}",
                  f"{ratio:.2f}x", f"≤ {goal:.2f}x", ratio <= goal)
        table.add(f"briefing over HTTPS ({protocol}): resumed TLS handshakes",
                  f"{resumed} of {requests}", "(bare libcurl: 0)", "", f"{wanted} of 14",
                  resumed >= wanted)
    figure = "briefing over a 40 ms round trip, 20 ms lookups"
    m = re.search(rf"briefing over a 40 ms round trip .*?: {NUMBER} ms with the shared caches "
                  rf"vs {NUMBER} ms without = {NUMBER}x; name lookups ([0-9]+) vs ([0-9]+)",
                  briefing)
    if m:
        ours, floor, ratio = map(float, m.groups()[:3])
        table.add(figure, f"{ours:.0f} ms ({m.group(4)} lookups)",
                  f"without shared caches {floor:.0f} ms ({m.group(5)} lookups)",
                  f"{ratio:.2f}x", "(measured)", True)
    else:
        table.lack(figure)

    figure = "briefing memory: fourteen pages of 255 MiB, every field cut"
    m = re.search(rf"peak RSS {NUMBER} MiB in {NUMBER} s \(goal < {NUMBER} MiB\)",
                  read(results / "briefing-memory.log"))
    if m:
        peak, seconds, goal = map(float, m.groups())
        table.add(figure, f"{peak:.0f} MiB peak ({seconds:.1f} s)", "", "", f"< {goal:.0f} MiB",
                  peak < goal)
    else:
        table.lack(figure)

    figure = "responsiveness: longest gap during a weather query"
    m = re.search(rf"responsiveness: .*?: {NUMBER} ms \(goal <= {NUMBER} ms\); "
                  rf"with blocking transfers: {NUMBER} ms", read(results / "responsiveness.log"))
    if m:
        gap, goal, blocking = map(float, m.groups())
        table.add(figure, f"{gap:.0f} ms", f"(blocking transfers: {blocking:.0f} ms)", "",
                  f"≤ {goal:.0f} ms", gap <= goal)
    else:
        table.lack(figure)

    figure = "responsiveness: longest gap, nine unbroken 256 KiB headlines"
    m = re.search(rf"responsiveness: .*?unbroken .*?: {NUMBER} ms \(goal <= {NUMBER} ms\)",
                  read(results / "responsiveness.log"))
    if m:
        gap, goal = map(float, m.groups())
        table.add(figure, f"{gap:.0f} ms", "", "", f"≤ {goal:.0f} ms", gap <= goal)
    else:
        table.lack(figure)

    m = re.search(rf"startup: first paint {NUMBER} ms vs bare {NUMBER} ms = {NUMBER}x "
                  rf"\(goal <= {NUMBER}x\); peak RSS {NUMBER} MiB vs {NUMBER} MiB = {NUMBER}x "
                  rf"\(goal <= {NUMBER}x\)", read(results / "startup.log"))
    if m:
        values = list(map(float, m.groups()))
        ours, floor, ratio, goal = values[:4]
        table.add("start-up: time to first paint", time_text(ours),
                  f"bare Qt window {time_text(floor)}", f"{ratio:.2f}x", f"≤ {goal:.2f}x",
                  ratio <= goal)
        ours, floor, ratio, goal = values[4:]
        table.add("start-up: peak memory (RSS)", f"{ours:.1f} MiB",
                  f"bare Qt window {floor:.1f} MiB", f"{ratio:.2f}x", f"≤ {goal:.2f}x",
                  ratio <= goal)
    else:
        table.lack("start-up: time to first paint")
        table.lack("start-up: peak memory (RSS)")


def windows_rows(table, results):
    log = read(results / "windows.log")
    for dpi in (96, 144):
        figure = f"Windows (Wine): start-up to first paint at {dpi} DPI"
        m = re.search(rf"windows startup at {dpi} DPI: first paint {NUMBER} ms vs bare Win32 "
                      rf"window {NUMBER} ms = {NUMBER}x; vs the same controls made plainly "
                      rf"{NUMBER} ms = {NUMBER}x \(goal <= {NUMBER}x\)", log)
        if m:
            ours, bare, bare_ratio, plain, ratio, goal = map(float, m.groups())
            table.add(figure, time_text(ours), f"the same controls made plainly {time_text(plain)}",
                      f"{ratio:.2f}x", f"≤ {goal:.2f}x", ratio <= goal)
            table.add(f"Windows (Wine): start-up at {dpi} DPI, against a bare Win32 window",
                      time_text(ours), f"bare Win32 window {time_text(bare)}",
                      f"{bare_ratio:.2f}x", "(measured)", True)
        else:
            table.lack(figure)
    figure = "Windows (Wine): WebRequest GET 1 MiB of UTF-8 over HTTPS, to GBK"
    m = re.search(rf"windows request: WebRequest GET {NUMBER} MiB of UTF-8 to GBK {NUMBER} ms vs "
                  rf"bare WinHttp GET and conversion {NUMBER} ms = {NUMBER}x \(goal <= {NUMBER}x\)",
                  log)
    if m:
        _, ours, floor, ratio, goal = map(float, m.groups())
        table.add(figure, time_text(ours), f"bare WinHttp GET and conversion {time_text(floor)}",
                  f"{ratio:.2f}x", f"≤ {goal:.2f}x", ratio <= goal)
    else:
        table.lack(figure)
    for encoding in ("UTF-8", "GBK", "UTF-16LE"):
        figure = f"Windows (Wine): peak memory over a page of 256 MiB in {encoding}"
        m = re.search(rf"windows memory: a page of 256 MiB in {encoding}, ([0-9]+)-bit: peak RSS "
                      rf"([0-9]+) MiB in {NUMBER} s", log)
        if m:
            bits, peak, seconds = int(m.group(1)), int(m.group(2)), float(m.group(3))
            # Half of what a 32-bit program has without large-address-awareness: room to spare.
            table.add(figure, f"{peak} MiB peak, {bits}-bit ({seconds:.1f} s)", "", "",
                      "< 1024 MiB", peak < 1024)
        else:
            table.lack(figure)
    m = re.search(r"windows sizes: tovrenic.exe ([0-9]+) bytes, tovrenic-briefing.exe ([0-9]+) "
                  r"bytes", log)
    if m:
        for name, size in zip(("tovrenic.exe", "tovrenic-briefing.exe"), map(int, m.groups())):
            table.add(f"Windows: size of {name}", f"{size / MIB:.2f} MiB", "", "", "(measured)",
                      True)
    else:
        table.lack("Windows: executable sizes")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    results = Path(sys.argv[1])
    table = Table()
    text_runs = load_benchmarks(results / "text.json")
    text_rows(table, text_runs)
    regex_rows(table, text_runs)
    web_rows(table, load_benchmarks(results / "web.json"))
    request_rows(table, load_benchmarks(results / "request.json"))
    summary_rows(table, results)
    windows_rows(table, results)
    table.print()
    if table.missing:
        print(f"missing figures: {', '.join(table.missing)}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
