#!/usr/bin/env python3
"""Serves an assembled site (tools/web/assemble-site.py) on 127.0.0.1 as a real host would:

    serve.py SITE [--port N] [--log]

The first line printed is the address (`http://127.0.0.1:PORT/`; port 0, the default, picks a
free one). Each file goes as its brotli or gzip copy beside it (x.wasm.br, x.wasm.gz) when the
request's Accept-Encoding takes that coding, with the original's type; files with a content
hash in their name are cacheable for ever, everything else (index.html, the worker, the host's
modules) is revalidated on every use (ETag, 304). Only files inside SITE are served: no
listings, nothing reached through `..` or a symlink out. --log: one line per request on stderr.
"""
import argparse
import email.utils
import hashlib
import http.server
import os
import posixpath
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from site_hashed_names import HASHED_NAME  # noqa: E402  (the names this server keeps for ever)

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".svg": "image/svg+xml",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".woff2": "font/woff2",
    ".webp": "image/webp",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".mp3": "audio/mpeg",
    ".txt": "text/plain; charset=utf-8",
}
# The codings a copy can be kept in, by the suffix of the copy, best first.
CODINGS = (("br", ".br"), ("gzip", ".gz"))
IMMUTABLE = "public, max-age=31536000, immutable"
REVALIDATE = "no-cache"


def accepted_codings(header):
    """The q-value of each coding an Accept-Encoding header names ('*' for the others)."""
    weights = {}
    for part in (header or "").split(","):
        coding, *params = [p.strip() for p in part.split(";")]
        if not coding:
            continue
        q = 1.0
        for param in params:
            key, _, value = param.partition("=")
            if key.strip().lower() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        coding = coding.lower()
        weights["gzip" if coding == "x-gzip" else coding] = q
    return weights


def pick_coding(header, available):
    """The coding of `available` (in order of preference) the client takes most, or None."""
    weights = accepted_codings(header)
    best, best_q = None, 0.0
    for coding in available:
        q = weights.get(coding, weights.get("*", 0.0))
        if q > best_q:
            best, best_q = coding, q
    return best


class SiteHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive: a page asks for a dozen files at once
    site = ""  # set by main(): the real path of the folder served
    log_requests = False
    etags = {}  # (path, size, mtime) -> the file's content hash

    def version_string(self):
        return "street-serve"

    def do_GET(self):
        self.respond(with_body=True)

    def do_HEAD(self):
        self.respond(with_body=False)

    def log_message(self, format, *args):
        if self.log_requests:
            sys.stderr.write("%s %s\n" % (self.address_string(), format % args))

    def file_for(self, url_path):
        """The site's file a request path names, or None (outside the site, a folder, missing)."""
        path = urllib.parse.unquote(url_path.split("?", 1)[0].split("#", 1)[0], errors="strict")
        if "\0" in path or not path.startswith("/") or ".." in path.split("/"):
            return None
        if path.endswith("/"):
            path += "index.html"
        file = os.path.realpath(os.path.join(self.site, posixpath.normpath(path).lstrip("/")))
        if not file.startswith(self.site + os.sep) or not os.path.isfile(file):
            return None
        return file

    def representation(self, file):
        """The file to send for `file` and its coding: a compressed copy the client takes, if
        it is not older than the file."""
        available = []
        for coding, suffix in CODINGS:
            copy = file + suffix
            if os.path.isfile(copy) and os.path.getmtime(copy) >= os.path.getmtime(file):
                available.append((coding, copy))
        chosen = pick_coding(self.headers.get("Accept-Encoding"), [c for c, _ in available])
        copy = next((path for coding, path in available if coding == chosen), file)
        return copy, chosen, bool(available)

    def etag(self, path, stat, body):
        key = (path, stat.st_size, stat.st_mtime_ns)
        if key not in self.etags:
            self.etags[key] = hashlib.sha256(body.read()).hexdigest()[:20]
        return f'"{self.etags[key]}"'

    def not_modified(self, etag, stat):
        tags = self.headers.get("If-None-Match")
        if tags is not None:
            return tags.strip() == "*" or etag in [t.strip().removeprefix("W/") for t in tags.split(",")]
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                return int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError):
                return False
        return False

    def not_found(self, with_body):
        body = b"<!doctype html><title>Not found</title>Not found\n"
        self.send_response(404)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", REVALIDATE)
        self.end_headers()
        if with_body:
            self.wfile.write(body)

    def respond(self, with_body):
        try:
            file = self.file_for(self.path)
        except UnicodeDecodeError:
            file = None
        if file is None:
            return self.not_found(with_body)
        try:
            sent, coding, has_copies = self.representation(file)
            body = open(sent, "rb")
        except OSError:  # gone since it was looked up (a new build being copied in)
            return self.not_found(with_body)
        with body:
            stat = os.fstat(body.fileno())
            etag = self.etag(sent, stat, body)
            status = 304 if self.not_modified(etag, stat) else 200
            self.send_response(status)
            name = os.path.basename(file)
            self.send_header("Cache-Control", IMMUTABLE if HASHED_NAME.search(name) else REVALIDATE)
            self.send_header("ETag", etag)
            self.send_header("Last-Modified", email.utils.formatdate(stat.st_mtime, usegmt=True))
            if has_copies:
                self.send_header("Vary", "Accept-Encoding")
            if status == 304:
                self.end_headers()
                return
            self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1].lower(), "application/octet-stream"))
            self.send_header("X-Content-Type-Options", "nosniff")
            if coding:
                self.send_header("Content-Encoding", coding)
            self.send_header("Content-Length", str(stat.st_size))
            self.end_headers()
            if with_body:
                body.seek(0)
                while chunk := body.read(1 << 16):
                    self.wfile.write(chunk)


class Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A browser that drops a request it no longer needs is no fault of the server's.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log", action="store_true", help="one line per request on stderr")
    options = parser.parse_args()
    site = os.path.realpath(options.site)
    if not os.path.isfile(os.path.join(site, "index.html")):
        print(f"serve: {options.site} is not an assembled site (it has no index.html)", file=sys.stderr)
        sys.exit(1)
    SiteHandler.site = site
    SiteHandler.log_requests = options.log
    try:
        server = Server(("127.0.0.1", options.port), SiteHandler)
    except OSError as e:
        print(f"serve: cannot listen on 127.0.0.1:{options.port}: {e.strerror}", file=sys.stderr)
        sys.exit(1)
    print(f"http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
