#!/usr/bin/env python3
"""The page's files as a server sends them, without a browser build: the pictures web/pack.py
recompresses keep every pixel, web/stage.py puts compressed copies beside the files that match
them and follow their changes, and scripts/serve_web.py sends the copy the browser accepts and
never a stale one.

    python3 tests/web/check_web_files.py
"""

import gzip
import http.client
import os
import shutil
import subprocess
import sys
import tempfile
import time

import brotli  # Debian: python3-brotli
import cairo  # Debian: python3-cairo

sys.path.insert(0, os.path.dirname(__file__))
import web_test  # noqa: E402  (the page's own server on a free port)

REPO = web_test.REPO
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print(f"FAILED: {what}")


def pixels(path):
    surface = cairo.ImageSurface.create_from_png(path)
    return surface.get_width(), surface.get_height(), bytes(surface.get_data())


def picture(path, width, height, paint):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width, height)
    paint(cairo.Context(surface))
    surface.write_to_png(path)


def run(args):
    return subprocess.run([sys.executable] + args, capture_output=True, text=True)


def pictures_keep_their_pixels(work):
    pack, manifest, out, stamp = (os.path.join(work, n) for n in ("pack", "manifest", "out", "stamp"))
    for d in (pack, manifest):
        os.makedirs(d)

    def soft(c):  # a gradient of colour and of coverage
        g = cairo.LinearGradient(0, 0, 64, 48)
        g.add_color_stop_rgba(0, 1, 0.2, 0.1, 0.0)
        g.add_color_stop_rgba(1, 0.1, 0.5, 1, 1.0)
        c.set_source(g)
        c.paint()

    def flat(c):  # few colours, opaque: a palette holds it
        c.set_source_rgb(0.95, 0.8, 0.3)
        c.paint()
        c.set_source_rgb(0.2, 0.3, 0.7)
        c.rectangle(8, 8, 20, 12)
        c.fill()

    def grey(c):  # grey levels only
        g = cairo.LinearGradient(0, 0, 64, 0)
        g.add_color_stop_rgb(0, 0, 0, 0)
        g.add_color_stop_rgb(1, 1, 1, 1)
        c.set_source(g)
        c.paint()

    cases = {"soft.png": soft, "flat.png": flat, "grey.png": grey}
    for name, paint in cases.items():
        picture(os.path.join(pack, name), 64, 48, paint)
    with open(os.path.join(pack, "broken.png"), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n not a picture")
    pack_script = os.path.join(REPO, "web", "pack.py")
    args = [pack_script, "--pack", pack, "--manifest", manifest, "--out", out, "--stamp", stamp, "--jobs", "2"]
    first = run(args)
    check(first.returncode == 0, f"web pack failed: {first.stderr}")
    for name in cases:
        check(pixels(os.path.join(out, name)) == pixels(os.path.join(pack, name)), f"{name}: the pixels changed")
        check(os.path.getsize(os.path.join(out, name)) <= os.path.getsize(os.path.join(pack, name)),
              f"{name}: larger than the pack's")
    check(open(os.path.join(out, "broken.png"), "rb").read() == open(os.path.join(pack, "broken.png"), "rb").read(),
          "a picture optipng cannot read is not kept as it is")
    check("broken.png kept as it is" in first.stderr, f"no line about the broken picture: {first.stderr!r}")

    again = run(args)
    check("(0 redone)" in again.stdout, f"an unchanged pack was redone: {again.stdout!r}")
    # A stamp of another recipe: every file is made again.
    with open(stamp, "w") as f:
        f.write("another recipe\n4\n")
    other = run(args)
    check("(4 redone)" in other.stdout, f"a new recipe did not redo the pack: {other.stdout!r}")


def stage(work, site):
    build, web, icons = (os.path.join(work, n) for n in ("build", "web", "icons"))
    if not os.path.isdir(build):
        os.makedirs(build)
        shutil.copytree(os.path.join(REPO, "web"), web)
        os.makedirs(icons)
        for name in ("icon-192.png", "icon-512.png", "icon-maskable-512.png", "apple-touch-icon.png"):
            picture(os.path.join(icons, name), 8, 8, lambda c: c.paint())
        for name, size in (("lumi.js", 40000), ("lumi.wasm", 90000), ("lumi.data", 70000)):
            with open(os.path.join(build, name), "wb") as f:
                f.write((name.encode() + b" some repeated text ") * (size // 30) + os.urandom(size // 10))
    done = run([os.path.join(REPO, "web", "stage.py"), "--build", build, "--web", web, "--icons", icons, "--out", site])
    check(done.returncode == 0, f"web stage failed: {done.stderr}")
    return build


def copies_follow_their_files(work, site):
    build = stage(work, site)
    bare = {n for n in os.listdir(site) if not n.endswith((".br", ".gz"))}
    for name in sorted(bare):
        data = open(os.path.join(site, name), "rb").read()
        if name.endswith(".png"):
            check(not os.path.exists(os.path.join(site, name + ".br")), f"{name}: a picture was compressed again")
            continue
        check(brotli.decompress(open(os.path.join(site, name + ".br"), "rb").read()) == data,
              f"{name}.br is not {name}")
        check(gzip.decompress(open(os.path.join(site, name + ".gz"), "rb").read()) == data,
              f"{name}.gz is not {name}")
    copies = {n: os.stat(os.path.join(site, n)).st_mtime_ns for n in os.listdir(site)}
    time.sleep(0.02)
    with open(os.path.join(build, "lumi.js"), "ab") as f:
        f.write(b"// a new build\n")
    stage(work, site)
    after = {n: os.stat(os.path.join(site, n)).st_mtime_ns for n in os.listdir(site)}
    check(after["lumi.wasm.br"] == copies["lumi.wasm.br"], "an unchanged file's copy was written again")
    check(brotli.decompress(open(os.path.join(site, "lumi.js.br"), "rb").read()).endswith(b"// a new build\n"),
          "a changed file's copy is the old one")
    check(gzip.decompress(open(os.path.join(site, "sw.js.gz"), "rb").read()) == open(os.path.join(site, "sw.js"), "rb").read(),
          "the worker's copy is not the new worker")


def server_sends_what_is_accepted(site):
    server, address = web_test.serve(site)
    host, port = address[len("http://"):].rstrip("/").split(":")

    def get(path, accept, tag=None):
        connection = http.client.HTTPConnection(host, int(port), timeout=10)
        headers = {"Accept-Encoding": accept} if accept is not None else {}
        if tag:
            headers["If-None-Match"] = tag
        connection.request("GET", path, headers=headers)
        answer = connection.getresponse()
        body = answer.read()
        connection.close()
        return answer, body

    decode = {"br": brotli.decompress, "gzip": gzip.decompress, None: lambda b: b}
    wasm = open(os.path.join(site, "lumi.wasm"), "rb").read()
    try:
        cases = [("gzip, deflate, br, zstd", "br"), ("gzip", "gzip"), ("br;q=0, gzip", "gzip"),
                 ("gzip;q=0.0", None), ("identity", None), (None, None), ("BR", "br")]
        tags = set()
        for accept, encoding in cases:
            answer, body = get("/lumi.wasm", accept)
            sent = answer.getheader("Content-Encoding")
            check(answer.status == 200 and sent == encoding, f"Accept-Encoding {accept!r}: sent as {sent}, not {encoding}")
            check(decode[sent](body) == wasm, f"Accept-Encoding {accept!r}: the body is not lumi.wasm")
            check(answer.getheader("Content-Type") == "application/wasm", f"{accept!r}: not application/wasm")
            check("Accept-Encoding" in (answer.getheader("Vary") or ""), f"{accept!r}: no Vary: Accept-Encoding")
            tags.add((sent, answer.getheader("ETag")))
            again, _ = get("/lumi.wasm", accept, answer.getheader("ETag"))
            check(again.status == 304, f"{accept!r}: an unchanged copy was sent again ({again.status})")
        check(len({tag for _, tag in tags}) == len({sent for sent, _ in tags}), f"encodings share a tag: {tags}")

        # The file replaced, its copies not yet: the file itself is sent.
        time.sleep(0.02)
        page = os.path.join(site, "index.html")
        with open(page, "a") as f:
            f.write("<!-- replaced -->\n")
        answer, body = get("/", "gzip, br")
        check(answer.getheader("Content-Encoding") is None and body.endswith(b"<!-- replaced -->\n"),
              "a copy older than its file was sent")
        # A copy that is a link out of the folder is never sent.
        outside = os.path.join(os.path.dirname(site), "outside.br")
        with open(outside, "wb") as f:
            f.write(brotli.compress(b"not the game's"))
        os.unlink(os.path.join(site, "manifest.webmanifest.br"))
        os.symlink(outside, os.path.join(site, "manifest.webmanifest.br"))
        answer, body = get("/manifest.webmanifest", "br")
        check(answer.getheader("Content-Encoding") is None and b"not the game's" not in body,
              "a copy leading out of the folder was sent")
    finally:
        server.kill()
        server.wait()


def main():
    work = tempfile.mkdtemp(prefix="lumi-web-files-")
    site = os.path.join(work, "site")
    steps = [("pictures keep their pixels", lambda: pictures_keep_their_pixels(os.path.join(work, "pictures"))),
             ("compressed copies follow their files", lambda: copies_follow_their_files(os.path.join(work, "staged"), site)),
             ("the server sends the copy the browser accepts", lambda: server_sends_what_is_accepted(site))]
    passed = failed = 0
    try:
        for what, step in steps:
            before = len(failures)
            step()
            if len(failures) == before:
                passed += 1
                print(f"web files: {what}")
            else:
                failed += 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
