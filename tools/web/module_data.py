#!/usr/bin/env python3
"""Packs the files the wasm module reads (the staged scene, the font's table) into one file the
page downloads, street.data, which the page's host puts into the module's file system a few
files at a time (Engine/Web/module-data.js), so that no task of the start is long:

    module_data.py OUT MOUNT=SOURCE...

Each MOUNT=SOURCE puts SOURCE (a folder, taken whole, or a file) at MOUNT in the module's file
system: /scene=build/web/scene /font/advances.txt=build/web/font/advances.txt.

The file: the line "street-data 1\\n", the index's length in bytes (4 bytes, little-endian), the
index (UTF-8 JSON: [[path, size], ...] in the order the contents follow), then every file's bytes.
"""
import json
import os
import struct
import sys

MAGIC = b"street-data 1\n"


def fail(message):
    print(f"module_data: {message}", file=sys.stderr)
    sys.exit(1)


def files_of(mount, source):
    if os.path.isfile(source):
        return [(mount, source)]
    if not os.path.isdir(source):
        fail(f"{source} is neither a file nor a folder")
    found = []
    for folder, dirs, names in os.walk(source):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(folder, name)
            found.append((mount + "/" + os.path.relpath(path, source).replace(os.sep, "/"), path))
    return found


def write(out, files):
    """Writes the package of `files` ([(mount path, source file)]) as OUT, whole or not at all."""
    contents = []
    for _, path in files:
        with open(path, "rb") as f:
            contents.append(f.read())
    index = json.dumps([[mount, len(data)] for (mount, _), data in zip(files, contents)],
                       ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    partial = out + ".partial"
    with open(partial, "wb") as f:
        f.write(MAGIC)
        f.write(struct.pack("<I", len(index)))
        f.write(index)
        for data in contents:
            f.write(data)
    os.replace(partial, out)


def main():
    if len(sys.argv) < 3:
        fail("usage: module_data.py OUT MOUNT=SOURCE...")
    out, mounts = sys.argv[1], sys.argv[2:]
    files = []
    for mount in mounts:
        target, sep, source = mount.partition("=")
        if not sep or not target.startswith("/"):
            fail(f"{mount}: MOUNT=SOURCE expected, MOUNT an absolute path")
        files += files_of(target.rstrip("/"), source)
    write(out, files)


if __name__ == "__main__":
    main()
