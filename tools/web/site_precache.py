"""A step of assemble-site.py: the service worker's list of every file of the site by content.

Run once the names are hashed and before the compressed copies are made: every file the site
holds then (but the worker itself) goes into the worker, sw.js, with its size, its SHA-256 and
whether its name carries its content hash (site_hashed_names.py's names, which a host may keep
for ever, so the worker may take them from the HTTP cache). The version is a hash of the worker
and the list: a change of any file changes the worker's bytes, which is how a browser sees an
update, and names a new cache.
"""
import hashlib
import json
import os
import re
import urllib.parse

from site_hashed_names import HASHED_NAME
from site_fail import fail

WORKER = "sw.js"
# The worker's one line the list is written into.
SITE_LINE = re.compile(r"^const SITE = null;$", re.MULTILINE)
VERSION_DIGITS = 16


def listed(out):
    files = []
    for folder, _, names in os.walk(out):
        for name in names:
            path = os.path.relpath(os.path.join(folder, name), out).replace(os.sep, "/")
            if path == WORKER:
                continue
            with open(os.path.join(folder, name), "rb") as f:
                data = f.read()
            files.append({
                "path": urllib.parse.quote(path),
                "size": len(data),
                "sha256": hashlib.sha256(data).hexdigest(),
                "hashedName": bool(HASHED_NAME.search(name)),
            })
    return sorted(files, key=lambda f: f["path"])


def run(out, options):
    worker = os.path.join(out, WORKER)
    try:
        with open(worker, encoding="utf-8") as f:
            template = f.read()
    except FileNotFoundError:
        fail(f"the site has no {WORKER} to write the list of files into (it belongs beside index.html in Engine/Web)")
    if len(SITE_LINE.findall(template)) != 1:
        fail(f"{WORKER} must have the line `const SITE = null;` once, for the list of the site's files")
    files = listed(out)
    if not any(f["path"] == "index.html" for f in files):
        fail(f"{out} has no index.html for the worker to serve")
    listing = json.dumps(files, separators=(",", ":"), sort_keys=True)
    version = hashlib.sha256((template + listing).encode()).hexdigest()[:VERSION_DIGITS]
    site = '{"version":"%s","files":%s}' % (version, listing)
    with open(worker, "w", encoding="utf-8") as f:
        f.write(SITE_LINE.sub(lambda _: f"const SITE = {site};", template))
