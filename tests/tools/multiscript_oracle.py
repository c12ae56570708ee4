#!/usr/bin/env python3
"""Writes a schema-update file from the layout alone, with struct and zlib.

usage: multiscript_oracle.py OUTPUT VERSION=SCRIPT ...   (scripts are UTF-8, stored in cp1250)
"""
import struct
import sys
import zlib


def version_key(text):
    parts = [int(p) if p.isdigit() else 0 for p in text.split(".")]
    return (parts + [0, 0, 0, 0])[:4]


def main():
    output, pairs = sys.argv[1], [a.split("=", 1) for a in sys.argv[2:]]
    pairs.sort(key=lambda p: version_key(p[0]))
    chunks = []
    for _, path in pairs:
        with open(path, encoding="utf-8", newline="") as f:
            chunks.append(zlib.compress(f.read().encode("cp1250")))
    out = bytearray(b"MultiScript" + struct.pack("<i", len(pairs)))
    pos = 15 + 32 * len(pairs)
    for (version, _), chunk in zip(pairs, chunks):
        raw = version.encode("cp1250")
        out += struct.pack("<B15sqq", len(raw), raw, pos, len(chunk))
        pos += len(chunk)
    for chunk in chunks:
        out += chunk
    with open(output, "wb") as f:
        f.write(out)


main()
