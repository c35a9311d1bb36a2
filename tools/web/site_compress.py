"""A step of assemble-site.py: brotli and gzip copies beside each file a host sends compressed.

x.wasm gets x.wasm.br (brotli at its best quality) and x.wasm.gz (gzip -9), which a server
sends by the request's Accept-Encoding (tools/web/serve.py does). Formats that are compressed
already (woff2, pictures, sounds) get none, nor does a file whose copy would not be smaller.
"""
import concurrent.futures
import gzip
import os
import sys

from site_fail import fail

try:
    import brotli
except ImportError:
    brotli = None

COMPRESSED_ALREADY = (".br", ".gz", ".woff2", ".woff", ".webp", ".png", ".jpg", ".jpeg", ".gif",
                      ".avif", ".mp3", ".ogg", ".mp4", ".webm", ".zip")
TEXT_SUFFIXES = (".html", ".js", ".mjs", ".css", ".json", ".webmanifest", ".svg", ".txt")


def copies_of(path):
    with open(path, "rb") as f:
        data = f.read()
    mode = brotli.MODE_TEXT if path.endswith(TEXT_SUFFIXES) else brotli.MODE_GENERIC
    # mtime 0: the same file gives the same bytes, build after build.
    return len(data), {".br": brotli.compress(data, quality=11, mode=mode, lgwin=24),
                       ".gz": gzip.compress(data, compresslevel=9, mtime=0)}


def run(out, options):
    if brotli is None:
        fail(f"{sys.executable} has no brotli module: install Debian's python3-brotli (tools/street "
             "does) and run this with /usr/bin/python3")
    paths = [os.path.join(folder, name) for folder, _, names in os.walk(out) for name in names
             if not name.lower().endswith(COMPRESSED_ALREADY)]
    # The encoders let go of the interpreter's lock while they work: the large files go at once.
    with concurrent.futures.ThreadPoolExecutor() as pool:
        for path, (size, copies) in zip(paths, pool.map(copies_of, paths)):
            for suffix, data in copies.items():
                if len(data) < size:
                    with open(path + suffix, "wb") as f:
                        f.write(data)
