#!/usr/bin/env python3
"""Writes the CJK characters the game's texts use (its source and content folders) to a file,
one line, for the page's cut-down fallback face."""
import argparse
import sys
from pathlib import Path

# CJK punctuation, kana, ideographs and the full-width forms: what the Latin face lacks and
# the fallback face has.
RANGES = [(0x2E80, 0x9FFF), (0xF900, 0xFAFF), (0xFE30, 0xFE4F), (0xFF00, 0xFFEF)]
SUFFIXES = {".cpp", ".h", ".json", ".txt"}


def wanted(cp):
    return any(lo <= cp <= hi for lo, hi in RANGES)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("folders", nargs="+")
    args = ap.parse_args()
    found = set()
    files = 0
    for folder in args.folders:
        for path in sorted(Path(folder).rglob("*")):
            if path.suffix not in SUFFIXES or not path.is_file():
                continue
            files += 1
            text = path.read_text(encoding="utf-8", errors="replace")
            found.update(ch for ch in text if wanted(ord(ch)))
    chars = "".join(sorted(found))
    out = Path(args.out)
    # Rewritten only when it changes, so the font is cut again only then.
    if not out.exists() or out.read_text(encoding="utf-8") != chars + "\n":
        out.write_text(chars + "\n", encoding="utf-8")
    print(f"page: {len(chars)} CJK characters in the game's texts ({files} files read)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
