"""A step of assemble-site.py: content-hashed names for the large files, so a host can keep them for ever.

The module's files and the font always get one (street.js becomes street.<hash>.js); so
does every picture the page refers to only from index.html or the web app manifest (icons, the
title's picture). What refers to them is rewritten: index.html (preload links, boot's options)
and the manifest. The module's glue asks for its .wasm and .data by their own names at run time,
so index.html's `files: {}` in boot's options is filled with every renamed file's served name
by its own name. The rest (index.html, the host's modules, the style sheet, the manifest, the
worker) keeps its name: those are asked for by name and revalidated.
"""
import hashlib
import json
import os
import re
from site_fail import fail

ALWAYS = ("street.js", "street.wasm", "street.data", "street-sounds.data", "street-pictures.data", "font/street-font.woff2")
PICTURE_SUFFIXES = (".png", ".webp", ".jpg", ".jpeg", ".svg", ".ico", ".avif", ".gif")
# Files whose text names the site's files; pictures named only here are renamed.
REFERRERS_SUFFIXES = (".html", ".webmanifest")
TEXT_SUFFIXES = (".html", ".webmanifest", ".js", ".mjs", ".css", ".json")
HASH_DIGITS = 10

# A name as this step makes it: what a server may keep for ever. serve.py reads it from here.
HASHED_NAME = re.compile(r"\.[0-9a-f]{%d}\.[A-Za-z0-9]+$" % HASH_DIGITS)
FILES_PLACEHOLDER = re.compile(r"\bfiles: \{\}")


def site_files(out):
    for folder, _, names in os.walk(out):
        for name in names:
            yield os.path.relpath(os.path.join(folder, name), out).replace(os.sep, "/")


def read_text(out, name):
    with open(os.path.join(out, name), encoding="utf-8") as f:
        return f.read()


def reference(name):
    """A name as a reference in a page's text: not part of a longer name or path."""
    return re.compile(r"(?<![\w./-])(\./)?" + re.escape(name) + r"(?![\w.-])")


def hashed(out, name):
    with open(os.path.join(out, name), "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()[:HASH_DIGITS]
    stem, suffix = os.path.splitext(name)
    return f"{stem}.{digest}{suffix}"


def to_rename(out, files):
    referrers = [n for n in files if n.endswith(REFERRERS_SUFFIXES)]
    others = [n for n in files if n.endswith(TEXT_SUFFIXES) and n not in referrers]
    texts = {n: read_text(out, n) for n in referrers + others}
    names = [n for n in ALWAYS if n in files]
    for name in files:
        if name.endswith(PICTURE_SUFFIXES) and name not in names:
            found = reference(name)
            named_by_page = any(found.search(texts[n]) for n in referrers)
            if named_by_page and not any(found.search(texts[n]) for n in others):
                names.append(name)
    return names


def run(out, options):
    files = sorted(site_files(out))
    if "index.html" not in files:
        fail(f"{out} has no index.html to rename the large files in")
    renames = {name: hashed(out, name) for name in to_rename(out, files)}
    for name, served in renames.items():
        os.rename(os.path.join(out, name), os.path.join(out, served))
    for referrer in (n for n in files if n.endswith(REFERRERS_SUFFIXES)):
        text = read_text(out, referrer)
        for name, served in renames.items():
            text = reference(name).sub(lambda m: (m.group(1) or "") + served, text)
        if referrer == "index.html":
            text, filled = FILES_PLACEHOLDER.subn("files: " + json.dumps(renames, sort_keys=True), text)
            if filled != 1:
                fail(f"index.html must pass boot() `files: {{}}` once, for the served names of the "
                     f"renamed files (found {filled})")
        with open(os.path.join(out, referrer), "w", encoding="utf-8") as f:
            f.write(text)
