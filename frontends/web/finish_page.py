#!/usr/bin/env python3
"""Finishes the web page after the link: copies the page files, draws the PNG icons from
icon.svg, names the offline cache after this build, prints the sizes and checks the budget."""
import argparse
import gzip
import hashlib
import json
import math
import re
import shutil
import struct
import sys
import zlib
from pathlib import Path

BUILD_FILES = ["index.html", "tipbox.js", "tipbox.wasm", "tipbox.data"]


def svg_shapes(text):
    """The icon's shapes: rounded rects and straight-edged paths (all icon.svg uses)."""
    shapes = []
    for m in re.finditer(r"<(rect|path)\b([^>]*)/>", text):
        attrs = dict(re.findall(r'([a-z]+)="([^"]*)"', m.group(2)))
        fill = attrs.get("fill", "#000000").lstrip("#")
        colour = tuple(int(fill[i:i + 2], 16) for i in (0, 2, 4))
        if m.group(1) == "rect":
            w, h = float(attrs["width"]), float(attrs["height"])
            x, y, r = float(attrs.get("x", 0)), float(attrs.get("y", 0)), float(attrs.get("rx", 0))
            pts = []
            for cx, cy, a0 in ((x + w - r, y + r, -90), (x + w - r, y + h - r, 0),
                               (x + r, y + h - r, 90), (x + r, y + r, 180)):
                for k in range(9):
                    a = math.radians(a0 + k * 90 / 8)
                    pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
            shapes.append((pts, colour))
        else:
            nums = [float(v) for v in re.findall(r"-?[0-9.]+", attrs["d"])]
            shapes.append((list(zip(nums[0::2], nums[1::2])), colour))
    return shapes


def maskable(shapes, view=512.0):
    """The icon for launchers that cut it to their own shape: the background fills the whole
    square (no transparent corners) and the picture sits inside the central 80% safe zone."""
    (_, background), rest = shapes[0], shapes[1:]
    full = [(0.0, 0.0), (view, 0.0), (view, view), (0.0, view)]
    c, k = view / 2, 0.8
    return [(full, background)] + [([(c + (x - c) * k, c + (y - c) * k) for x, y in pts], colour)
                                   for pts, colour in rest]


def draw_png(shapes, size, path, view=512.0):
    """Scanline fill with 4x4 supersampling, written as an RGBA PNG."""
    ss = 4
    n = size * ss
    scale = n / view
    cover = [bytearray(n * n) for _ in shapes]
    for (pts, _), mask in zip(shapes, cover):
        p = [(x * scale, y * scale) for x, y in pts]
        for row in range(n):
            y = row + 0.5
            xs = []
            for (x0, y0), (x1, y1) in zip(p, p[1:] + p[:1]):
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                lo, hi = max(0, int(math.ceil(a - 0.5))), min(n, int(math.ceil(b - 0.5)))
                if hi > lo:
                    mask[row * n + lo:row * n + hi] = b"\x01" * (hi - lo)
    raw = bytearray()
    for py in range(size):
        raw.append(0)
        for px in range(size):
            rgb = [0.0, 0.0, 0.0]
            alpha = 0.0
            for (pts, colour), mask in zip(shapes, cover):
                hits = 0
                for sy in range(ss):
                    base = (py * ss + sy) * n + px * ss
                    hits += sum(mask[base:base + ss])
                if hits:
                    c = hits / (ss * ss)
                    rgb = [rgb[i] * (1 - c) + colour[i] * c for i in range(3)]
                    alpha = alpha * (1 - c) + c
            if alpha > 0:
                raw += bytes(int(round(v / alpha)) if alpha < 1 else int(round(v)) for v in rgb)
            else:
                raw += b"\0\0\0"
            raw.append(int(round(alpha * 255)))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--source", type=Path, required=True)
    ap.add_argument("--page", type=Path, required=True)
    ap.add_argument("--budget", type=int, required=True, help="most gzip bytes the page may take")
    a = ap.parse_args()

    for name in ("index.html", "manifest.webmanifest", "icon.svg"):
        shutil.copyfile(a.source / name, a.page / name)
    svg = (a.source / "icon.svg").read_text()
    stamp = hashlib.sha256(svg.encode() + b"maskable").hexdigest()[:16]
    stamp_file = a.page / ".icons"
    if not stamp_file.exists() or stamp_file.read_text() != stamp:
        shapes = svg_shapes(svg)
        for size in (192, 512):
            draw_png(shapes, size, a.page / f"icon-{size}.png")
        draw_png(maskable(shapes), 512, a.page / "icon-maskable-512.png")
        stamp_file.write_text(stamp)

    digest = hashlib.sha256()
    for name in BUILD_FILES + ["manifest.webmanifest", "icon.svg"]:
        digest.update((a.page / name).read_bytes())
    build_id = digest.hexdigest()[:12]
    # "./" is index.html; the icons are the ones the manifest names.
    cached = [("./", "index.html")] + [(n, n) for n in BUILD_FILES[1:] + [
        "manifest.webmanifest", "icon.svg", "icon-192.png", "icon-512.png",
        "icon-maskable-512.png"]]
    files = [{"url": url, "sha256": hashlib.sha256((a.page / name).read_bytes()).hexdigest()}
             for url, name in cached]
    sw = (a.source / "sw.js.in").read_text().replace("@TIPBOX_BUILD_ID@", build_id)
    sw = sw.replace("@TIPBOX_FILES@", json.dumps(files))
    (a.page / "sw.js").write_text(sw)

    rows, total_raw, total_gz = [], 0, 0
    for name in BUILD_FILES + ["sw.js", "manifest.webmanifest"]:
        data = (a.page / name).read_bytes()
        gz = len(gzip.compress(data, 9))
        rows.append((name, len(data), gz))
        total_raw += len(data)
        total_gz += gz
    print(f"web: page in {a.page} (offline cache tipbox-{build_id})")
    for name, raw, gz in rows:
        print(f"web:   {name:22s} {raw / 1024:8.1f} KB  {gz / 1024:8.1f} KB gzip")
    print(f"web:   {'total':22s} {total_raw / 1024:8.1f} KB  {total_gz / 1024:8.1f} KB gzip"
          f" (budget {a.budget / 1024:.0f} KB)")
    if total_gz > a.budget:
        print("web: the page is over its size budget", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
