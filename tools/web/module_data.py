#!/usr/bin/env python3
"""Packs the files the wasm module reads (the staged scene, the font's table) into one file the
page downloads, street.data, which the page's host puts into the module's file system a few
files at a time (Engine/Web/module-data.js), so that no task of the start is long:

    module_data.py OUT [--sounds SOUNDS_OUT] MOUNT=SOURCE...

Each MOUNT=SOURCE puts SOURCE (a folder, taken whole, or a file) at MOUNT in the module's file
system: /scene=build/web/scene /font/advances.txt=build/web/font/advances.txt.

With --sounds, the clips (*.mp3) go into a second package of the same form, SOUNDS_OUT: the title
needs none of them to paint, so the page fetches them once it is up and the first visit does not
wait for them. Each is checked to be an MP3 here, since the module's start no longer sees them.

The file: the line "street-data 1\\n", the index's length in bytes (4 bytes, little-endian), the
index (UTF-8 JSON: [[path, size], ...] in the order the contents follow), then every file's bytes.
An entry [path, null] names a file that comes in a later package (split_later): the page puts an
empty file there until it comes, so the module sees every file it was built with.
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
    for mount, path in files:
        with open(path, "rb") as f:
            contents.append((mount, f.read()))
    write_contents(out, contents)


def write_contents(out, contents, later=()):
    """Writes the package of `contents` ([(mount path, bytes)]), naming the paths `later` as coming
    in a later package, as OUT, whole or not at all."""
    entries = [[mount, len(data)] for mount, data in contents] + [[mount, None] for mount in later]
    index = json.dumps(entries, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
    partial = out + ".partial"
    with open(partial, "wb") as f:
        f.write(MAGIC)
        f.write(struct.pack("<I", len(index)))
        f.write(index)
        for _, data in contents:
            f.write(data)
    os.replace(partial, out)


def read(path):
    """The files of the package at `path`: [(mount path, bytes)]; stops with a message naming the
    file when it is not a package of its own files."""
    with open(path, "rb") as f:
        data = f.read()
    head = len(MAGIC) + 4
    if not data.startswith(MAGIC) or len(data) < head:
        fail(f"{path} is not the game's data (build the module again)")
    (length,) = struct.unpack("<I", data[len(MAGIC):head])
    try:
        entries = json.loads(data[head:head + length].decode("utf-8"))
    except ValueError as e:
        fail(f"{path}: its index cannot be read ({e})")
    files, at = [], head + length
    for mount, size in entries:
        if size is None:
            fail(f"{path} names {mount} as coming later: it has been split already")
        files.append((mount, data[at:at + size]))
        at += size
    if at != len(data):
        fail(f"{path} is cut off or has bytes past its last file")
    return files


def split_later(path, later_out, is_later):
    """Moves the files of the package at `path` that `is_later(mount)` picks into a package of
    their own, `later_out`; `path` keeps the rest and names the moved ones as coming later."""
    files = read(path)
    moved = [(mount, data) for mount, data in files if is_later(mount)]
    write_contents(later_out, moved)
    write_contents(path, [f for f in files if not is_later(f[0])], [mount for mount, _ in moved])
    return moved


def is_mp3(path):
    """An MP3 starts with its ID3 tag or with a frame's sync bits."""
    with open(path, "rb") as f:
        head = f.read(3)
    return head == b"ID3" or (len(head) >= 2 and head[0] == 0xFF and head[1] & 0xE0 == 0xE0)


def main():
    args = sys.argv[1:]
    sounds_out = None
    if args[1:2] == ["--sounds"]:
        sounds_out = args[2:3] and args[2]
        del args[1:3]
    if len(args) < 2 or sounds_out == []:
        fail("usage: module_data.py OUT [--sounds SOUNDS_OUT] MOUNT=SOURCE...")
    out, mounts = args[0], args[1:]
    files = []
    for mount in mounts:
        target, sep, source = mount.partition("=")
        if not sep or not target.startswith("/"):
            fail(f"{mount}: MOUNT=SOURCE expected, MOUNT an absolute path")
        files += files_of(target.rstrip("/"), source)
    if sounds_out is not None:
        clips = [f for f in files if f[0].endswith(".mp3")]
        for mount, path in clips:
            if not is_mp3(path):
                fail(f"{path} (at {mount}) is not an MP3 sound")
        write(sounds_out, clips)
        files = [f for f in files if not f[0].endswith(".mp3")]
    write(out, files)


if __name__ == "__main__":
    main()
