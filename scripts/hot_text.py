#!/usr/bin/env python3
"""Writes the list of the game's executed code, for its link, from callgrind runs of it."""
# Usage: hot_text.py OUT.ld GAME_BINARY CALLGRIND_OUT... -- OBJECT_OR_ARCHIVE...
#
# The functions the runs executed in GAME_BINARY, hottest first: the input sections that hold
# them (-ffunction-sections), as the input section lines cmake/HotText.cmake puts first in the
# game's .text. Code that never runs then shares no page with code that does, and the pages it
# fills are never mapped. A function the list does not name (new code) lands after them.
import os
import re
import subprocess
import sys
from collections import Counter


def executed(binary, outs):
    """Mangled names of the functions of `binary` with a cost in the callgrind outputs."""
    name = os.path.basename(binary)
    cost = Counter()
    for path in outs:
        objs, fns = {}, {}
        ours = False
        fn = None
        with open(path, errors="replace") as f:
            for line in f:
                m = re.match(r"(c?ob|c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
                if m:
                    kind, ident, text = m.groups()
                    table = objs if kind.endswith("ob") else fns
                    if text:
                        table[ident] = text
                    if kind == "ob":
                        ours = os.path.basename(objs[ident]) == name
                    elif kind == "fn":
                        fn = fns[ident]
                        if ours:
                            cost[fn] += 0
                    continue
                if ours and fn and (line[:1].isdigit() or line[:1] in "+-*"):
                    parts = line.split()
                    if len(parts) >= 2 and parts[1].isdigit():
                        cost[fn] += int(parts[1])
    names = []
    for fn, _ in sorted(cost.items(), key=lambda kv: (-kv[1], kv[0])):
        fn = re.sub(r"'\d+$", "", fn)  # callgrind's mark of a recursion cycle
        if fn.startswith(("0x", "(")):
            continue
        names.append(fn)
    return list(dict.fromkeys(names))


SYMBOL = re.compile(r"^[0-9a-f]+ .{7} (\.text[^\t ]*)\t[0-9a-f]+ (?:\.hidden )?(\S+)$")
OBJECT = re.compile(r"^(\S+\.o):\s+file format ")
ARCHIVE = re.compile(r"^In archive (\S+):$")


def sections(objects):
    """Code symbol -> the input sections that hold it, as linker script patterns. Our code
    has a section per function; an object built without (a system archive's member) gives
    its whole .text, as archive:member."""
    where = {}
    out = subprocess.run(["objdump", "-t", *objects], capture_output=True, text=True,
                         check=True).stdout
    archive, member = None, None
    for line in out.splitlines():
        m = ARCHIVE.match(line)
        if m:
            archive = os.path.basename(m.group(1))
            continue
        m = OBJECT.match(line)
        if m:
            member = os.path.basename(m.group(1))
            if "/" in m.group(1) or m.group(1) in objects:
                archive = None
            continue
        m = SYMBOL.match(line)
        if not m:
            continue
        section, symbol = m.groups()
        if section != ".text":
            where.setdefault(symbol, []).append(section)
        elif archive:
            where.setdefault(symbol, []).append(f"{archive}:{member}(.text)")
    return where


def main(argv):
    sep = argv.index("--")
    out, binary, runs, objects = argv[1], argv[2], argv[3:sep], argv[sep + 1:]
    names = executed(binary, runs)
    where = sections(objects)
    placed = []
    for n in names:
        placed.extend(where.get(n, []))
    placed = list(dict.fromkeys(placed))
    with open(out, "w") as f:
        f.write("/* The code runs of the game execute, first in .text (cmake/HotText.cmake reads"
                " it,\n   scripts/hot_text.sh writes it). */\n")
        # The C runtime's start code runs once at start and at exit: beside the rest.
        f.write("*crt1.o(.text)\n*crti.o(.text)\n*crtbeginS.o(.text)\n")
        for s in placed:
            f.write(f"*{s}\n" if s.endswith("(.text)") else f"*({s})\n")
    print(f"hot_text: {len(names)} functions executed, {len(placed)} sections placed in {out}")


if __name__ == "__main__":
    main(sys.argv)
