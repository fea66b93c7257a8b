#!/usr/bin/env python3
"""The browser's budget: the game's first draw beside a minimal WebGL page, and what a first visit
downloads.

    /usr/bin/python3 bench/web_budget.py [--site build-web/site] [--loads 9] [--chromium chromium] [--json OUT]

Headless Chromium (SwiftShader, as tests/web/web_test.py starts it, through its helpers) loads the
game served by scripts/serve_web.sh, and a page written here that only clears its canvas and draws
one triangle, served the same way, several times each, taking turns at going first, every load a
first visit (a browser context of its own: no HTTP cache, no service worker, no stored data).
Debian's interpreter runs it: it has the websocket and brotli modules.

First draw, the same for both pages: a script injected before any of the page's own hooks the
WebGL draw calls (drawArrays, drawElements and their kin) and notes, from navigation start
(performance.now()), the first one that draws into the canvas itself (no framebuffer bound: a
picture drawn into a render target is not on screen yet), then the start of the next animation
frame, when the browser has shown that frame. The latter is the figure held to the target; both are
printed. Measured two ways: with Chromium started anew for each load (as a child opening the
installed app starts it; the figure held to the target), and in one browser kept running (only the
page's own work, for comparison). Each way, one load of each page warms up first (the binary's
disk cache, the GPU process) and is not counted.

Start-up steps, for the game: under each way's figures, the median time from navigation start of
each step of its start-up, as the page's timeline holds it: its files' arrival (resource timing),
the code's instantiation (hooked here) and the marks the page and the game set themselves
(performance.mark: web/lumi_pre.js, desktop/web_main.cpp), with the time since the step before,
so that a change shows where it moved the time.

Download: the bytes the browser received for the page, headers included, from navigation until the
game has started and the network is quiet, as the server sent them: scripts/serve_web.py answers
with the file's compressed copy (brotli, else gzip) when the browser accepts it, as a deployment
would; Chromium accepts brotli from 127.0.0.1 as over HTTPS. Printed per file beside the bare
file, gzip -9 and brotli of it, so a server that compresses nothing, or only with gzip, can be
judged too.

Prints each target beside its reference, as bench/frame_budget_bench does; with --json, writes the
targets there too ({"targets": [{"what", "value", "relation", "limit", "note"}]}) for that bench to
print under its own.
"""

import argparse
import gzip
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(REPO, "tests", "web"))
import web_test  # noqa: E402  (its server, browser and DevTools helpers)

try:
    import brotli  # Debian: python3-brotli
except ImportError:
    brotli = None

FIRST_DRAW_TARGET = 1.2  # x the minimal page
DOWNLOAD_TARGET_MB = 4.5

# Runs in every document before its own scripts.
HOOK = r"""
(() => {
  const seen = { draw: null, shown: null };
  Object.defineProperty(window, '__lumiFirstDraw', { value: seen });
  function note(gl) {
    if (seen.draw !== null || gl.getParameter(gl.FRAMEBUFFER_BINDING) !== null) return;
    seen.draw = performance.now();
    requestAnimationFrame(() => { seen.shown = performance.now(); });
  }
  for (const kind of [self.WebGLRenderingContext, self.WebGL2RenderingContext]) {
    if (!kind) continue;
    for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced',
                        'drawRangeElements']) {
      const original = kind.prototype[name];
      if (!original) continue;
      kind.prototype[name] = function () { note(this); return original.apply(this, arguments); };
    }
  }
  // When the code is compiled and instantiated (on the page's timeline, beside its own marks).
  for (const name of ['instantiateStreaming', 'instantiate']) {
    const original = self.WebAssembly && WebAssembly[name];
    if (!original) continue;
    WebAssembly[name] = function () {
      return original.apply(this, arguments).then((result) => {
        performance.mark('wasm instantiated');
        return result;
      });
    };
  }
})();
"""

# The least a WebGL page does to show something: a context on a canvas the size of the game's,
# one clear and one triangle, in an animation frame as the game draws.
MINIMAL_PAGE = """<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>minimal WebGL</title>
<style>html, body { margin: 0; background: #2f5aa8; } canvas { display: block; width: 100vw; height: 75vw; }</style>
</head><body><canvas id="canvas"></canvas>
<script>
  var canvas = document.getElementById('canvas');
  canvas.width = 1024; canvas.height = 768;
  var gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
  function shader(kind, text) { var s = gl.createShader(kind); gl.shaderSource(s, text); gl.compileShader(s); return s; }
  var program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'));
  gl.attachShader(program, shader(gl.FRAGMENT_SHADER, 'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.8, 0.2, 1.0); }'));
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-0.5, -0.5, 0.5, -0.5, 0.0, 0.5]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  requestAnimationFrame(function () {
    gl.clearColor(0.37, 0.72, 0.94, 1.0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
  });
</script></body></html>
"""


# The page's start-up on its timeline (ms from navigation start): its files' arrival, the code's
# instantiation and the marks the game itself sets (web/lumi_pre.js, desktop/web_main.cpp).
STEPS = r"""
(() => {
  const steps = {};
  for (const entry of performance.getEntriesByType('resource')) {
    const name = entry.name.split('?')[0].split('/').pop();
    if (/^lumi\.(js|wasm|data)$/.test(name) && !((name + ' arrived') in steps))
      steps[name + ' arrived'] = entry.responseEnd;
  }
  for (const entry of performance.getEntriesByType('mark')) {
    if (!(entry.name in steps)) steps[entry.name] = entry.startTime;
  }
  if (window.__lumiFirstDraw) {
    steps['first draw call'] = window.__lumiFirstDraw.draw;
    steps['first draw shown'] = window.__lumiFirstDraw.shown;
  }
  return steps;
})()
"""


class Browser:
    """Chromium as the page's test starts it, driven through its browser-wide DevTools socket."""

    def __init__(self, binary, profile):
        self.process, self.port = web_test.start_chromium(binary, profile)
        version = json.load(web_test.urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/version"))
        self.tools = web_test.DevTools(version["webSocketDebuggerUrl"])

    def close(self):
        self.tools.ws.close()
        self.process.kill()
        self.process.wait()


class Load:
    """One first visit: a fresh browser context, its page, the first draw and the bytes received.
    With a fresh browser, every load starts Chromium anew (as a child opening the installed app
    does); otherwise the loads share one running browser."""

    def __init__(self, binary, work, url, game, fresh):
        self.binary, self.work, self.url, self.game, self.fresh = binary, work, url, game, fresh
        self.shared = None
        self.starts = 0

    def browser(self):
        self.starts += 1
        if self.fresh or not self.shared:
            profile = os.path.join(self.work, f"profile-{'game' if self.game else 'minimal'}-{self.starts}")
            browser = Browser(self.binary, profile)
            if not self.fresh:
                self.shared = browser
            return browser
        return self.shared

    def close(self):
        if self.shared:
            self.shared.close()
            self.shared = None

    def run(self, seconds=60.0):
        browser = self.browser()
        try:
            return self.visit(browser.tools, browser.port, seconds)
        finally:
            if self.fresh:
                browser.close()
                shutil.rmtree(os.path.join(self.work, f"profile-{'game' if self.game else 'minimal'}-{self.starts}"),
                              ignore_errors=True)

    def visit(self, tools, port, seconds):
        context = tools.call("Target.createBrowserContext")["browserContextId"]
        target = tools.call("Target.createTarget", url="about:blank", browserContextId=context)["targetId"]
        page = web_test.DevTools(f"ws://127.0.0.1:{port}/devtools/page/{target}")
        try:
            page.call("Network.enable")
            page.call("Page.enable")
            page.call("Emulation.setDeviceMetricsOverride", width=1024, height=768, deviceScaleFactor=1, mobile=False)
            page.call("Page.addScriptToEvaluateOnNewDocument", source=HOOK)
            page.call("Page.navigate", url=self.url)
            deadline = time.time() + seconds
            seen = None
            while time.time() < deadline:
                seen = page.evaluate("window.__lumiFirstDraw && window.__lumiFirstDraw.shown !== null ? "
                                     "window.__lumiFirstDraw : null")
                if seen:
                    break
                time.sleep(0.05)
            if not seen:
                raise RuntimeError(f"{self.url}: nothing drawn in {seconds:.0f} s")
            if self.game:
                self.wait_started(page, deadline)
            received = self.received(page)
            return seen["draw"], seen["shown"], received, page.evaluate(STEPS)
        finally:
            page.ws.close()
            tools.call("Target.closeTarget", targetId=target)
            tools.call("Target.disposeBrowserContext", browserContextId=context)

    @staticmethod
    def wait_started(page, deadline):
        """Until the game runs and no request has finished for a second."""
        while time.time() < deadline and not page.evaluate("typeof Module !== 'undefined' && !!Module.calledRun"):
            time.sleep(0.1)
        quiet_since, count = time.time(), -1
        while time.time() < deadline and time.time() - quiet_since < 1.0:
            page.evaluate("0")  # collects the events that arrived
            now = sum(1 for e in page.events if e.get("method") in ("Network.loadingFinished", "Network.loadingFailed"))
            if now != count:
                count, quiet_since = now, time.time()
            time.sleep(0.1)

    @staticmethod
    def received(page):
        """name -> (bytes received with headers, the content encoding) for every finished request."""
        page.evaluate("0")
        names, encodings, sizes = {}, {}, {}
        for event in page.events:
            params = event.get("params", {})
            if event.get("method") == "Network.responseReceived":
                response = params["response"]
                name = response["url"].split("?", 1)[0].rsplit("/", 1)[-1] or "index.html"
                names[params["requestId"]] = name
                headers = {k.lower(): v for k, v in response.get("headers", {}).items()}
                encodings[params["requestId"]] = headers.get("content-encoding", "identity")
            elif event.get("method") == "Network.loadingFinished":
                sizes[params["requestId"]] = params["encodedDataLength"]
        received = {}
        for request, size in sizes.items():
            if request in names:
                before = received.get(names[request], (0, "identity"))
                # A second request for a file (the icon, by the page and by its manifest) adds its bytes.
                received[names[request]] = (before[0] + size, encodings.get(request) if size else before[1])
        return received


def compressed_sizes(path):
    data = open(path, "rb").read()
    gz = len(gzip.compress(data, 9))
    br = len(brotli.compress(data, quality=11)) if brotli else 0
    return len(data), gz, br


def print_target(what, value, relation, limit, note=""):
    known = value > 0 and limit > 0
    verdict = "NOT MEASURED" if not known else "met" if value <= limit else "NOT MET"
    print(f"  {what:<58} {value:9.2f} {relation} {limit:9.2f}  {verdict}{note}")


def pack_kinds(site):
    """The data file's bytes by kind of file, from the loader's own list of what it holds."""
    loader = open(os.path.join(site, "lumi.js"), encoding="utf-8", errors="replace").read()
    kinds = {}
    start = loader.find('{"files":')
    while start >= 0:
        try:
            listing, _ = json.JSONDecoder().raw_decode(loader, start)
        except json.JSONDecodeError:
            break
        for entry in listing.get("files", []):
            kind = os.path.splitext(entry["filename"])[1].lstrip(".") or "other"
            kinds[kind] = kinds.get(kind, 0) + entry["end"] - entry["start"]
        start = loader.find('{"files":', start + 1)
    return kinds


def measure(args, work, game_url, minimal_url, fresh):
    """Both pages loaded in turn, each first once to warm up: their first draws and the game's
    downloads."""
    game = Load(args.chromium, work, game_url, True, fresh)
    plain = Load(args.chromium, work, minimal_url, False, fresh)
    figures = {"game draw": [], "game shown": [], "minimal draw": [], "minimal shown": [], "downloads": [],
               "steps": []}
    try:
        game.run()  # warming up: the GPU process, the disk cache of the binary
        plain.run()
        for i in range(args.loads):
            for load in ((game, plain) if i % 2 == 0 else (plain, game)):
                draw, shown, received, steps = load.run()
                kind = "game" if load is game else "minimal"
                figures[kind + " draw"].append(draw)
                figures[kind + " shown"].append(shown)
                if load is game:
                    figures["downloads"].append(received)
                    figures["steps"].append(steps)
    finally:
        game.close()
        plain.close()
    return figures


def report_draws(title, figures, loads):
    def listed(values):
        return " ".join(f"{v:.0f}" for v in values)

    print(f"browser first draw, {title}, {loads} first visits each, taking turns (ms from navigation start):")
    print(f"  game, first draw call on the canvas:    {listed(figures['game draw'])}")
    print(f"  game, that frame shown:                 {listed(figures['game shown'])}")
    print(f"  minimal page, first draw call:          {listed(figures['minimal draw'])}")
    print(f"  minimal page, that frame shown:         {listed(figures['minimal shown'])}")
    game, plain = statistics.median(figures["game shown"]), statistics.median(figures["minimal shown"])
    print(f"  medians shown: game {game:.1f} ms, minimal page {plain:.1f} ms ({game / plain:.2f}x); "
          f"draw calls {statistics.median(figures['game draw']):.1f} vs "
          f"{statistics.median(figures['minimal draw']):.1f} ms")
    report_steps(figures["steps"])
    return game, plain


def report_steps(loads):
    """The game's start-up step by step: each step's median time from navigation start over the
    loads, and the median time since the step before (in the order of the medians)."""
    names = {name for steps in loads for name in steps}
    medians = {name: statistics.median([s[name] for s in loads if name in s]) for name in names}
    print("  the game's start-up, medians (ms from navigation start, and since the step before):")
    before = 0.0
    for name in sorted(medians, key=medians.get):
        print(f"    {name:<28} {medians[name]:7.1f} {medians[name] - before:+7.1f}")
        before = medians[name]


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--site", default=os.path.join(REPO, "build-web", "site"))
    ap.add_argument("--loads", type=int, default=9, help="counted loads of each page, each way")
    ap.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    ap.add_argument("--json", help="also write the targets here")
    args = ap.parse_args(argv)
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print(f"web budget: no {args.site}/index.html (run bash scripts/build_web.sh)", file=sys.stderr)
        return 1

    work = tempfile.mkdtemp(prefix="lumi-web-budget-")
    minimal = os.path.join(work, "minimal")
    os.makedirs(minimal)
    with open(os.path.join(minimal, "index.html"), "w") as f:
        f.write(MINIMAL_PAGE)
    servers = []
    try:
        game_server, game_url = web_test.serve(args.site)
        servers.append(game_server)
        minimal_server, minimal_url = web_test.serve(minimal)
        servers.append(minimal_server)
        started = measure(args, work, game_url, minimal_url, fresh=True)
        running = measure(args, work, game_url, minimal_url, fresh=False)
    finally:
        for server in servers:
            server.kill()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)

    game_median, plain_median = report_draws("Chromium started for each load", started, args.loads)
    warm_game, warm_plain = report_draws("in a browser already running", running, args.loads)
    downloads = started["downloads"] + running["downloads"]

    # The visit whose total is the median one, file by file.
    totals = [sum(size for size, _ in d.values()) for d in downloads]
    visit = downloads[totals.index(sorted(totals)[len(totals) // 2])]
    print("\nfirst visit's download (bytes received with headers; the site's files bare, gzip -9, brotli -q 11):")
    print(f"  {'file':<24} {'received':>10} {'as':<9} {'bare':>10} {'gzip':>10} {'brotli':>10}")
    gz_total = 0
    for name, (size, encoding) in sorted(visit.items(), key=lambda item: -item[1][0]):
        path = os.path.join(args.site, name)
        bare, gz, br = compressed_sizes(path) if os.path.isfile(path) else (0, 0, 0)
        gz_total += gz or size
        print(f"  {name:<24} {size:10d} {encoding:<9} {bare:10d} {gz:10d} {br:10d}")
    received_mb = sum(size for size, _ in visit.values()) / 1e6
    encodings = sorted({encoding for _, encoding in visit.values()})
    print(f"  received {received_mb:.2f} MB ({', '.join(encodings)}); gzip -9 of each file {gz_total / 1e6:.2f} MB")
    kinds = pack_kinds(args.site)
    if kinds:
        print("  the data file holds: " + ", ".join(f"{k} {v / 1e6:.2f} MB" for k, v in
                                                  sorted(kinds.items(), key=lambda kv: -kv[1])))

    targets = [
        {"what": "browser first draw ms <= 1.2x a minimal WebGL page", "value": game_median, "relation": "<=",
         "limit": FIRST_DRAW_TARGET * plain_median,
         "note": f" (minimal page {plain_median:.1f} ms, {game_median / plain_median:.2f}x; in a running browser"
                 f" {warm_game:.0f} vs {warm_plain:.0f} ms, {warm_game / warm_plain:.2f}x)"},
        {"what": "browser first visit's download MB <= 4.5", "value": received_mb, "relation": "<=",
         "limit": DOWNLOAD_TARGET_MB,
         "note": f" (as sent: {', '.join(encodings)}; gzip only {gz_total / 1e6:.2f} MB)"},
    ]
    print("\ntargets (headless Chromium, SwiftShader):")
    for t in targets:
        print_target(t["what"], t["value"], t["relation"], t["limit"], t["note"])
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"targets": targets}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
