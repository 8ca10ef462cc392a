#!/usr/bin/python3
"""Serves the page (build/web) as a web server should: each file with its
type, and where the browser takes it (Accept-Encoding) the brotli or gzip
copy that make web writes beside it (FILE.br, FILE.gz), sent as it is with
Content-Encoding and Vary: Accept-Encoding. Files with no copy, and browsers
that take neither, get the file itself.

    serve_web.py [--bind ADDRESS] [--port PORT] FOLDER

The page's tests serve it through the same handler (tests/web/browser.py).
"""

import argparse
import functools
import http.server
import os
import sys

# The types the page needs, whatever the system's table says.
TYPES = {
    ".html": "text/html; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".wasm": "application/wasm",
    ".svg": "image/svg+xml",
    ".woff2": "font/woff2",
    ".png": "image/png",
    ".bin": "application/octet-stream",
}

# Preferred first, when the browser weighs them alike.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The codings `header` (an Accept-Encoding value) allows, with their
    weights: {"br": 1.0, "gzip": 1.0}; "*" stands for any other."""
    weights = {}
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        name = fields[0].lower()
        if not name:
            continue
        weight = 1.0
        for field in fields[1:]:
            if field.lower().startswith("q="):
                try:
                    weight = float(field[2:])
                except ValueError:
                    weight = 0.0
        weights[name] = weight
    return weights


def choose(header, available):
    """The coding to send of `available` (names in order of preference), or
    None for the file itself."""
    weights = accepted(header)
    best, best_weight = None, 0.0
    for name in available:
        weight = weights.get(name, weights.get("*", 0.0))
        if weight > best_weight:
            best, best_weight = name, weight
    return best


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            # The folder's index.html, as the standard handler finds it (with
            # its redirect to the address ending in "/").
            if not self.path.split("?", 1)[0].split("#", 1)[0].endswith("/"):
                return super().send_head()
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().send_head()
        copies = [(name, path + suffix) for name, suffix in ENCODINGS if os.path.isfile(path + suffix)]
        coding = choose(self.headers.get("Accept-Encoding"), [name for name, _ in copies]) if copies else None
        if coding is None:
            if copies:
                self._vary = True
            return super().send_head()
        packed = dict(copies)[coding]
        try:
            f = open(packed, "rb")
        except OSError:
            return super().send_head()
        try:
            stat = os.fstat(f.fileno())
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", coding)
            self.send_header("Vary", "Accept-Encoding")
            self.send_header("Content-Length", str(stat.st_size))
            self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
            self.end_headers()
            return f
        except BaseException:
            f.close()
            raise

    def end_headers(self):
        # The plain file of one that has copies varies by Accept-Encoding too.
        if getattr(self, "_vary", False):
            self.send_header("Vary", "Accept-Encoding")
            self._vary = False
        super().end_headers()


def main(argv):
    parser = argparse.ArgumentParser(description="Serves the page with its brotli and gzip copies.")
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("folder")
    args = parser.parse_args(argv)
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        print(f"serve_web.py: no index.html in {args.folder} (make web builds the page)", file=sys.stderr)
        return 1
    handler = functools.partial(Handler, directory=args.folder)
    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
