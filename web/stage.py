#!/usr/bin/env python3
"""Puts together the folder a web server deploys: exactly the page's files, nothing of the build.

    python3 web/stage.py --build build-web --web web --icons build-web/web-icons --out build-web/site

The folder gets index.html, the web app manifest and sw.js from web/, lumi.js, lumi.wasm and
lumi.data from the build, the icons, and privacy.html when the build has one (it is linked from the
grown-ups' side of the game and cached for offline use like the rest). sw.js is written with the
build's name, taken from the contents of every other file and of the worker's own code, and the
list of files with each one's SHA-256, so any change to any file is a new build for the browser.
Beside every file but the pictures go its compressed copies, NAME.br (brotli, as small as it gets)
and NAME.gz (gzip -9), for a server to send to browsers that accept them (scripts/serve_web.py
does, as would a deployment's); the worker's digests are of the files themselves, which is what
a browser has once it has decoded either. Anything else in the folder is removed. A file whose
bytes did not change is left as it is, and so are its copies.
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import sys
import tempfile

FROM_WEB = ["index.html", "manifest.webmanifest"]
FROM_BUILD = ["lumi.js", "lumi.wasm", "lumi.data"]
OPTIONAL_FROM_BUILD = ["privacy.html"]
ICONS = ["icon-192.png", "icon-512.png", "icon-maskable-512.png", "apple-touch-icon.png"]
WORKER = "sw.js"
BUILD_TOKEN = "'@LUMI_BUILD@'"
FILES_TOKEN = "@LUMI_FILES@"
# Pictures are compressed already.
UNCOMPRESSED = (".png",)
COPIES = {".br": "brotli", ".gz": "gzip"}


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def sources(args):
    """The staged name -> where it comes from, in the order the worker fetches them."""
    found = {}
    for name in FROM_WEB:
        found[name] = os.path.join(args.web, name)
    for name in FROM_BUILD:
        found[name] = os.path.join(args.build, name)
    for name in ICONS:
        found[name] = os.path.join(args.icons, name)
    for name in OPTIONAL_FROM_BUILD:
        path = os.path.join(args.build, name)
        if os.path.isfile(path):
            found[name] = path
        else:
            print(f"web stage: no {name} in {args.build}: the page is staged without it", file=sys.stderr)
    missing = [path for path in found.values() if not os.path.isfile(path)]
    if missing:
        raise SystemExit("web stage: missing " + ", ".join(missing))
    return found


def worker_text(template, files):
    if BUILD_TOKEN not in template or FILES_TOKEN not in template:
        raise SystemExit("web stage: sw.js has lost its build name or file list marker")
    # The worker's own code counts too: a new worker never shares a cache name with the old one.
    listed = "".join(f"{f['name']} {f['sha256']}\n" for f in files) + template
    build = hashlib.sha256(listed.encode()).hexdigest()[:16]
    return build, template.replace(BUILD_TOKEN, json.dumps(build)).replace(FILES_TOKEN, json.dumps(files, indent=1))


def put(out, name, write):
    """Writes one staged file under a temporary name, then moves it into place."""
    fd, tmp = tempfile.mkstemp(dir=out, prefix=".tmp-")
    os.close(fd)
    try:
        write(tmp)
        os.chmod(tmp, 0o644)
        os.replace(tmp, os.path.join(out, name))
    finally:
        if os.path.exists(tmp):
            os.unlink(tmp)


def compress(kind, data):
    if kind == "gzip":
        return gzip.compress(data, compresslevel=9, mtime=0)
    import brotli  # Debian: python3-brotli (scripts/install_deps.sh)
    return brotli.compress(data, quality=11)


def put_copies(out, name):
    """NAME.br and NAME.gz beside NAME, unless they are there already and newer than it."""
    path = os.path.join(out, name)
    data = None
    for suffix, kind in COPIES.items():
        copy = path + suffix
        if os.path.isfile(copy) and not os.path.islink(copy) and os.path.getmtime(copy) >= os.path.getmtime(path):
            continue
        if data is None:
            with open(path, "rb") as f:
                data = f.read()
        packed = compress(kind, data)
        put(out, name + suffix, lambda tmp, packed=packed: open(tmp, "wb").write(packed))


def compressed(name):
    return not name.endswith(UNCOMPRESSED)


def same_bytes(a, b):
    return os.path.isfile(b) and os.path.getsize(a) == os.path.getsize(b) and digest(a) == digest(b)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True, help="the browser build (lumi.js, lumi.wasm, lumi.data)")
    ap.add_argument("--web", required=True, help="the page's sources (index.html, manifest, sw.js)")
    ap.add_argument("--icons", required=True, help="the rendered icons")
    ap.add_argument("--out", required=True, help="the folder to deploy")
    args = ap.parse_args(argv)
    staged = sources(args)
    with open(os.path.join(args.web, WORKER)) as f:
        template = f.read()
    files = [{"name": name, "sha256": digest(path)} for name, path in staged.items()]
    build, worker = worker_text(template, files)

    os.makedirs(args.out, exist_ok=True)
    os.chmod(args.out, 0o755)
    keep = set(staged) | {WORKER}
    keep |= {name + suffix for name in keep if compressed(name) for suffix in COPIES}
    for name in os.listdir(args.out):
        path = os.path.join(args.out, name)
        if name not in keep:
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.unlink(path)
    for name, path in staged.items():
        if not same_bytes(path, os.path.join(args.out, name)):
            put(args.out, name, lambda tmp, source=path: shutil.copyfile(source, tmp))
    worker_path = os.path.join(args.out, WORKER)
    old = open(worker_path).read() if os.path.isfile(worker_path) else None
    if old != worker:
        put(args.out, WORKER, lambda tmp: open(tmp, "w").write(worker))
    for name in sorted(set(staged) | {WORKER}):
        if compressed(name):
            put_copies(args.out, name)
    print(f"web stage: {len(staged) + 1} files and their compressed copies in {args.out}, build {build}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
