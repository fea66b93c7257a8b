#!/usr/bin/env python3
"""Serves the staged page (build-web/site, made by scripts/build_web.sh) on this machine only.

    python3 scripts/serve_web.py [--port 8080] [--quiet] FOLDER

Only the folder's own files are served, by name, from the folder itself: "/" is index.html, a
name with a folder in it, a hidden file, a link leading elsewhere or a file the folder does not
hold is answered 404, and nothing is ever listed. Every answer asks the browser to check again
before reusing it (by its ETag: an unchanged file is not sent twice, and the service worker keeps
the offline copy), with the MIME types the page needs
(application/wasm for streaming compilation, application/manifest+json). The service worker sits
beside index.html, so its scope is the whole page.

As a deployment would, a file is sent compressed when the folder holds its compressed copy beside
it (web/stage.py writes NAME.br and NAME.gz) and the browser accepts that encoding: brotli first,
then gzip. A copy older than its file (the file replaced since) is never sent.
"""
import argparse
import functools
import http.server
import os
import re
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".json": "application/json",
}


# Tried in this order, each as NAME + suffix.
ENCODINGS = [("br", ".br"), ("gzip", ".gz")]


def accepted(header):
    """The content codings an Accept-Encoding header allows (a q of 0 refuses one)."""
    names = set()
    for part in header.split(","):
        fields = [f.strip() for f in part.split(";")]
        name = fields[0].lower()
        refused = any(re.fullmatch(r"q=0(\.0*)?", f.replace(" ", "")) for f in fields[1:])
        if name and not refused:
            names.add(name)
    return names


class StagedFiles(http.server.SimpleHTTPRequestHandler):
    quiet = False
    # Chromium keeps HTTP/1.0 answers out of its cache: the service worker would download the
    # whole game a second time on the first visit.
    protocol_version = "HTTP/1.1"

    def send_head(self):
        root = os.path.realpath(self.directory)
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = "index.html" if path == "/" else path[1:] if path.startswith("/") else ""
        target = os.path.join(root, name)
        if (not name or "/" in name or "\\" in name or "%" in name or name.startswith(".")
                or os.path.dirname(os.path.realpath(target)) != root or not os.path.isfile(target)):
            self.send_error(404, "Not found")
            return None
        sent, encoding = self.encoded_copy(root, target)
        try:
            f = open(sent, "rb")
        except OSError:
            self.send_error(404, "Not found")
            return None
        stat = os.fstat(f.fileno())
        # Each encoding is its own representation with its own tag.
        tag = '"%x-%x%s"' % (stat.st_mtime_ns, stat.st_size, "-" + encoding if encoding else "")
        fresh = tag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]
        self.send_response(304 if fresh else 200)
        self.send_header("ETag", tag)
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Vary", "Accept-Encoding")
        if fresh:
            f.close()
            self.end_headers()
            return None
        self.send_header("Content-Type", TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        return f

    def encoded_copy(self, root, target):
        """The file to send for target and its content coding ("" for the file itself)."""
        allowed = accepted(self.headers.get("Accept-Encoding", ""))
        try:
            newest = os.stat(target).st_mtime_ns
        except OSError:
            return target, ""
        for encoding, suffix in ENCODINGS:
            copy = target + suffix
            if encoding not in allowed or os.path.dirname(os.path.realpath(copy)) != root:
                continue
            try:
                info = os.stat(copy)
            except OSError:
                continue
            if os.path.isfile(copy) and info.st_mtime_ns >= newest:
                return copy, encoding
        return target, ""

    def copyfile(self, source, outputfile):
        # A browser that stops a download (a worker giving up on a build) is not an error here.
        try:
            super().copyfile(source, outputfile)
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def handle(self):
        # Nor is a browser that goes away between two requests on a kept connection.
        try:
            super().handle()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True

    def list_directory(self, path):
        self.send_error(404, "Not found")
        return None

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("folder")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--quiet", action="store_true")
    args = ap.parse_args(argv)
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        print(f"serve_web: no {args.folder}/index.html (run bash scripts/build_web.sh first)", file=sys.stderr)
        return 1
    handler = type("Handler", (StagedFiles,), {"quiet": args.quiet})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port),
                                             functools.partial(handler, directory=args.folder))
    print(f"Lumi's Supermarket: http://127.0.0.1:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
