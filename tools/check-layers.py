#!/usr/bin/env python3
"""Fails on an include that runs against the layering. Each product folder may include its own
headers and those of the folders it builds on, and nothing else of ours; only app/ includes Qt,
only web/ the HTTP client.

    text <- regex <- web <- scrapers <- cli, app, win32;   text <- report <- cli, window
    report, scrapers <- window <- app, win32 (the window's definition that both front ends build
    from, what its buttons run, and the queries a window has under way)
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MAY_INCLUDE = {
    "text": {"text"},
    "regex": {"text", "regex"},
    "web": {"text", "regex", "web"},
    "scrapers": {"text", "regex", "web", "scrapers"},
    "report": {"text", "report"},
    "cli": {"text", "regex", "web", "scrapers", "report", "cli"},
    "window": {"text", "regex", "web", "scrapers", "report", "window"},
    "app": {"text", "regex", "web", "scrapers", "report", "window", "app"},
    "win32": {"text", "regex", "web", "scrapers", "report", "window", "win32"},
}
# A program's entry point (not its library) puts the layers together: the command's hands it the
# window's drawing of the preview (the Qt window's, the Win32 window's).
ENTRY_POINTS = {"cli/main.cpp": {"app"}, "cli/MainWindows.cpp": {"win32"},
                "cli/MainWindowless.cpp": {"win32"}}
# Third-party headers kept to one layer.
ONLY_IN = {re.compile(r"<Q[A-Za-z]*>|<Qt"): "app", re.compile(r"<curl/"): "web"}
OURS = re.compile(r'^\s*#\s*include\s*"([a-z]+)/[^"]+"', re.M)
SYSTEM = re.compile(r"^\s*#\s*include\s*(<[^>]+>)", re.M)


def main():
    problems = []
    for layer, allowed in MAY_INCLUDE.items():
        for path in sorted((ROOT / layer).rglob("*.[ch]*")):
            text = path.read_text(encoding="utf-8")
            name = path.relative_to(ROOT)
            for folder in OURS.findall(text):
                if folder not in allowed | ENTRY_POINTS.get(name.as_posix(), set()):
                    problems.append(f"{name}: includes {folder}/, which {layer}/ does not build on")
            for header in SYSTEM.findall(text):
                for pattern, owner in ONLY_IN.items():
                    if pattern.match(header) and owner != layer:
                        problems.append(f"{name}: includes {header}, kept to {owner}/")
    for problem in problems:
        print(f"layers: {problem}", file=sys.stderr)
    if not problems:
        print(f"layers: every include of {', '.join(MAY_INCLUDE)} follows the layering")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
