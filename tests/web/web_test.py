#!/usr/bin/env python3
"""The browser build played in headless Chromium over its DevTools protocol.

Serves a copy of the staged page (build-web/site) with scripts/serve_web.sh on 127.0.0.1, opens
it, and checks as a child would: the title is drawn, a click on Play reaches the hub, a finger's tap
on the middle basket opens the trolley yard; then that the settings the game wrote are there again
after a reload, that the parental gate opens the privacy page served beside index.html, and that no
exception was thrown. Then the web app: the server serves nothing but
the page's files; Chromium finds the page installable; with the network off a reload still plays;
a new build is used after the next reload and the old one's cache is gone, while a half-deployed
one is never used; held upright the turn-the-device picture shows and the game gets no touches;
a double-click does not go fullscreen, the corner button does. The grown-ups' corner has its own
step: through the parental gate, music turned off there is still off after a reload. Saves
screenshots into the folder
given by --shots (default: a temporary folder that is removed).

    python3 tests/web/web_test.py [--build build-web/site] [--shots DIR] [--chromium chromium]
"""

import argparse
import base64
import http.client
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

import websocket  # Debian: python3-websocket

DESIGN_W, DESIGN_H = 1024.0, 768.0


REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def serve(folder):
    """The page's own server (scripts/serve_web.sh) on a free port: its process and its address."""
    server = subprocess.Popen(["bash", os.path.join(REPO, "scripts", "serve_web.sh"), "0", folder, "--quiet"],
                              stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    if "http://" not in line:
        server.kill()
        raise RuntimeError(f"serve_web.sh did not start: {line!r}")
    return server, line[line.index("http://"):].strip()


class DevTools:
    def __init__(self, url):
        self.ws = websocket.create_connection(url, timeout=60)
        self.next_id = 0
        self.events = []

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == my_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise RuntimeError(f"page error in {expression!r}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def exceptions(self):
        self.call("Runtime.evaluate", expression="0")  # collects pending events
        return [e for e in self.events if e.get("method") == "Runtime.exceptionThrown"]


def start_chromium(binary, profile):
    args = [binary, "--headless=new", "--no-sandbox", "--disable-gpu-sandbox", "--no-first-run",
            "--no-default-browser-check", "--remote-debugging-port=0", f"--user-data-dir={profile}",
            "--window-size=1024,768", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--autoplay-policy=no-user-gesture-required", "about:blank"]
    process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    port_file = os.path.join(profile, "DevToolsActivePort")
    for _ in range(300):
        if os.path.exists(port_file):
            lines = open(port_file).read().split()
            if len(lines) >= 1:
                return process, int(lines[0])
        time.sleep(0.1)
    process.kill()
    raise RuntimeError("chromium did not open its DevTools port")


def page_socket(port):
    for _ in range(100):
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        pages = [t for t in targets if t.get("type") == "page"]
        if pages:
            return pages[0]["webSocketDebuggerUrl"]
        time.sleep(0.1)
    raise RuntimeError("no page in chromium")


class Game:
    def __init__(self, tools):
        self.tools = tools

    def dump(self):
        text = self.tools.evaluate("typeof Module !== 'undefined' && Module.calledRun ? "
                                   "UTF8ToString(Module._lumi_web_dump()) : ''")
        return json.loads(text) if text else None

    def wait_for(self, what, check, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            dump = self.dump()
            if dump and check(dump):
                return dump
            time.sleep(0.25)
        raise AssertionError(f"timed out waiting for {what}")

    @staticmethod
    def nodes(dump):
        def walk(node):
            yield node
            for child in node.get("children", []):
                yield from walk(child)
        for scene in dump.get("scenes", []):
            yield from walk(scene)

    def find(self, dump, key, value):
        return next((n for n in self.nodes(dump) if n.get(key) == value), None)

    def has_class(self, dump, name):
        return self.find(dump, "class", name) is not None

    def page_point(self, x, y):
        """Where a point of the 1024 x 768 design space (origin bottom left) is on the page."""
        rect = self.tools.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                                   " return [r.left, r.top, r.width, r.height]; })()")
        return rect[0] + x / DESIGN_W * rect[2], rect[1] + (DESIGN_H - y) / DESIGN_H * rect[3]

    def click_design(self, x, y):
        """A left click at a point of the design space."""
        px, py = self.page_point(x, y)
        # As a real mouse does, it moves there first: SDL places a button at the pointer's position.
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.tools.call("Input.dispatchMouseEvent", type=kind, x=px, y=py, button="left", clickCount=1)
            time.sleep(0.05)

    def touch_design(self, x, y):
        """A finger's tap at a point of the design space."""
        px, py = self.page_point(x, y)
        self.tools.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": px, "y": py, "id": 1}])
        time.sleep(0.05)
        self.tools.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
        time.sleep(0.05)

    def touch_node(self, node):
        box = node["screen_bbox"]
        self.touch_design(box[0] + box[2] / 2, box[1] + box[3] / 2)

    def click_node(self, node):
        box = node["screen_bbox"]
        self.click_design(box[0] + box[2] / 2, box[1] + box[3] / 2)

    def screenshot(self, path):
        data = self.tools.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))


def answer_gate(game, address):
    """Opens the parental gate from the title's privacy text, types the answer, and checks that
    the page the game ships opened, by its name beside index.html, and is served there."""
    dump = game.dump()
    game.click_node(game.find(dump, "name", "privacy_label"))
    dump = game.wait_for("the parental gate", lambda d: game.find(d, "name", "question"), 5)
    for digit in gate_answer(game.find(dump, "name", "question")["text"]):
        game.click_node(game.find(game.dump(), "name", "key_" + digit))
        time.sleep(0.3)
    opened = game.wait_for("the privacy page opened", lambda d: d.get("platform", {}).get("opened_urls"), 5)
    assert opened["platform"]["opened_urls"] == ["privacy.html"], f"the gate opened {opened['platform']}"
    try:
        with urllib.request.urlopen(address + "privacy.html") as page:
            text = page.read()
    except urllib.error.URLError as error:
        raise AssertionError(f"no privacy page beside index.html: {error}")
    assert b"<h1>Privacy policy</h1>" in text, "the page beside index.html is not the privacy policy"
    # The page opened in a tab of its own: close it and bring the game back to the front (a tab
    # in the background gets no frames).
    for target in game.tools.call("Target.getTargets")["targetInfos"]:
        if target["type"] == "page" and target["url"].endswith("/privacy.html"):
            game.tools.call("Target.closeTarget", targetId=target["targetId"])
    game.tools.call("Page.bringToFront")


class WebApp:
    """The page as an installable, offline, touch-first web app. Each step leaves the page on the
    title in landscape at 1024 x 768, served by the service worker, as the next one expects."""

    PLAY_LIVE = 4.5  # the title ignores touches for its first 4 s

    def __init__(self, tools, game, address, site, work, shots):
        self.tools, self.game, self.address, self.site, self.work, self.shots = tools, game, address, site, work, shots

    def steps(self):
        return [self.server_serves_only_the_page, self.installable, self.plays_offline, self.update_replaces_whole,
                self.half_deployed_build_unused, self.upright_shows_turn_picture, self.fullscreen_from_button_only]

    # --- helpers
    def caches(self):
        return self.tools.evaluate("caches.keys()", await_promise=True)

    def wait_until(self, what, expression, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.tools.evaluate(expression, await_promise=True):
                return
            time.sleep(0.25)
        raise AssertionError(f"timed out waiting for {what}")

    def wait_offline_ready(self):
        self.wait_until("the service worker to keep the game",
                        "navigator.serviceWorker.getRegistration().then(r => !!(r && r.active && !r.installing))"
                        ".then(ok => ok && caches.keys().then(k => k.length === 1))",
                        90)

    def reload_to_title(self, what):
        self.tools.call("Page.reload")
        time.sleep(1.0)
        return self.game.wait_for(what, lambda d: self.game.has_class(d, "Main_Screen"), 60)

    def metrics(self, width, height, mobile, portrait=False):
        orientation = {"type": "portraitPrimary" if portrait else "landscapePrimary", "angle": 0 if portrait else 90}
        self.tools.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                        deviceScaleFactor=2 if mobile else 1, mobile=mobile, screenOrientation=orientation)
        self.tools.call("Emulation.setTouchEmulationEnabled", enabled=mobile, maxTouchPoints=5 if mobile else 1)
        time.sleep(0.5)

    def play_to_hub(self, what, touch=True):
        time.sleep(self.PLAY_LIVE)
        play = self.game.find(self.game.dump(), "name", "play_button")
        assert play, f"{what}: the title has no Play button"
        (self.game.touch_node if touch else self.game.click_node)(play)
        self.game.wait_for(f"the hub ({what})", lambda d: self.game.has_class(d, "Level_Screen"), 20)

    def stage(self, marker, out):
        """A new build of the page: the staging step run again with index.html marked."""
        web = os.path.join(self.work, "web-" + marker)
        shutil.rmtree(web, ignore_errors=True)
        shutil.copytree(os.path.join(REPO, "web"), web)
        page = os.path.join(web, "index.html")
        text = open(page).read().replace("<head>", f'<head>\n<meta name="lumi-test-build" content="{marker}">', 1)
        open(page, "w").write(text)
        subprocess.run([sys.executable, os.path.join(REPO, "web", "stage.py"), "--build", self.site, "--web", web,
                        "--icons", self.site, "--out", out], check=True, stdout=subprocess.DEVNULL)

    def build_marker(self):
        return self.tools.evaluate("(document.querySelector('meta[name=lumi-test-build]') || {}).content || null")

    # --- steps
    def server_serves_only_the_page(self):
        """the server answers the page's files with their types and 404 for anything else"""
        outside = os.path.join(self.work, "outside.txt")
        open(outside, "w").write("not the game's\n")
        link = os.path.join(self.site, "link.txt")
        os.symlink(outside, link)
        open(os.path.join(self.site, ".hidden"), "w").write("x")
        host, port = self.address[len("http://"):].rstrip("/").split(":")
        cases = [("/", 200, "text/html"), ("/lumi.wasm", 200, "application/wasm"),
                 ("/manifest.webmanifest", 200, "application/manifest+json"), ("/sw.js", 200, "text/javascript"),
                 ("/lumi.data?v=1", 200, "application/octet-stream"),
                 ("/outside.txt", 404, None), ("/../outside.txt", 404, None), ("/%2e%2e/outside.txt", 404, None),
                 ("/link.txt", 404, None), ("/.hidden", 404, None), ("/CMakeCache.txt", 404, None),
                 ("//etc/passwd", 404, None), ("/site/index.html", 404, None)]
        try:
            for path, status, kind in cases:
                connection = http.client.HTTPConnection(host, int(port), timeout=10)
                connection.request("GET", path)
                answer = connection.getresponse()
                answer.read()
                connection.close()
                assert answer.status == status, f"server: {path} answered {answer.status}, not {status}"
                if kind:
                    assert answer.getheader("Content-Type", "").startswith(kind), \
                        f"server: {path} is {answer.getheader('Content-Type')}, not {kind}"
        finally:
            os.unlink(link)
            os.unlink(os.path.join(self.site, ".hidden"))

    def installable(self):
        """Chromium finds the page installable (manifest, icons, service worker)"""
        self.wait_offline_ready()
        self.reload_to_title("the title served by the service worker")  # the last reload bypassed it
        assert self.tools.evaluate("!!navigator.serviceWorker.controller"), "the service worker serves no page"
        errors = self.tools.call("Page.getInstallabilityErrors").get("installabilityErrors")
        assert errors == [], f"not installable: {errors}"
        manifest = self.tools.call("Page.getAppManifest")
        assert not manifest.get("errors"), f"the manifest has errors: {manifest['errors']}"
        apple = self.tools.evaluate("(document.querySelector('link[rel=apple-touch-icon]') || {}).href || ''")
        assert apple.endswith("apple-touch-icon.png"), "no apple-touch-icon link"

    def plays_offline(self):
        """with the network off, a reload draws the title and a tap on Play reaches the hub"""
        self.wait_offline_ready()
        self.tools.call("Network.enable")
        self.tools.call("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
                        uploadThroughput=-1)
        try:
            self.reload_to_title("the title offline")
            reach = self.tools.evaluate("fetch('not-cached?' + Date.now()).then(() => 'online', () => 'offline')",
                                        await_promise=True)
            assert reach == "offline", "the network was not off"
            self.play_to_hub("offline")
            self.game.screenshot(os.path.join(self.shots, "web_offline_hub.png"))
        finally:
            self.tools.call("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
                            uploadThroughput=-1)
        self.reload_to_title("the title back online")

    def update_replaces_whole(self):
        """a new build deployed over the old is used after the next reload, the old cache gone"""
        old = self.caches()
        self.stage("second", self.site)
        self.reload_to_title("the old build finding the new one")  # the old set still plays
        self.wait_until("the new build's cache to replace the old",
                        f"caches.keys().then(k => k.length === 1 && k[0] !== {json.dumps(old[0])})", 90)
        self.reload_to_title("the new build")
        assert self.build_marker() == "second", "the reload did not start the new build"
        assert len(self.caches()) == 1, f"caches left: {self.caches()}"
        self.play_to_hub("the new build", touch=False)
        self.reload_to_title("the title")

    def half_deployed_build_unused(self):
        """a build whose files are not all there yet is never used: the complete one plays on"""
        before = self.caches()
        third = os.path.join(self.work, "third")
        self.stage("third", third)
        shutil.copyfile(os.path.join(third, "sw.js"), os.path.join(self.site, "sw.js"))  # its page not yet copied
        self.reload_to_title("the page with a half-deployed build")
        # The new worker fetches index.html, finds it is not its build's, and gives up.
        self.wait_until("the half-deployed worker to give up",
                        "navigator.serviceWorker.getRegistration().then(r => !r.installing && !r.waiting)", 60)
        time.sleep(1.0)
        assert self.caches() == before, f"caches after a half-deployed build: {self.caches()}"
        self.reload_to_title("the title after a half-deployed build")
        assert self.build_marker() == "second", "a half-deployed build was used"
        # The deployment completes: the whole third build takes over.
        shutil.copyfile(os.path.join(third, "index.html"), os.path.join(self.site, "index.html"))
        self.reload_to_title("the complete third build arriving")
        self.wait_until("the third build's cache", f"caches.keys().then(k => k.length === 1 && k[0] !== "
                        f"{json.dumps(before[0])})", 90)
        self.reload_to_title("the third build")
        assert self.build_marker() == "third", "the completed build was not used"

    def upright_shows_turn_picture(self):
        """held upright the turn picture shows and the game gets no touches; turned, it plays on"""
        time.sleep(self.PLAY_LIVE)
        play = self.game.find(self.game.dump(), "name", "play_button")
        self.metrics(390, 844, mobile=True, portrait=True)
        shown = self.tools.evaluate("(() => { const t = document.getElementById('turn'); const r = t.getBoundingClientRect();"
                                    " const at = document.elementFromPoint(innerWidth / 2, innerHeight / 2);"
                                    " return getComputedStyle(t).display !== 'none' && r.width >= innerWidth &&"
                                    " r.height >= innerHeight && t.contains(at); })()")
        assert shown, "held upright, the turn picture does not cover the page"
        self.game.screenshot(os.path.join(self.shots, "web_upright.png"))
        dump = self.game.dump()
        assert dump["director_paused"], "held upright, the game does not wait"
        time_upright = dump["time"]
        for _ in range(3):
            self.game.touch_node(play)
            self.game.click_node(play)
        time.sleep(2.0)
        dump = self.game.dump()
        assert self.game.has_class(dump, "Main_Screen") and not self.game.has_class(dump, "Level_Screen"), \
            "held upright, a tap reached the game"
        assert abs(dump["time"] - time_upright) < 0.1, "held upright, the game's time went on"

        self.metrics(844, 390, mobile=True)
        layout = self.tools.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                                     " return [getComputedStyle(document.getElementById('turn')).display, r.height,"
                                     " innerHeight]; })()")
        assert layout[0] == "none", "turned, the turn picture stays"
        assert abs(layout[1] - layout[2]) <= 1, f"a phone on its side: the picture is {layout[1]} px of {layout[2]}"
        assert not self.game.dump()["director_paused"], "turned, the game still waits"
        self.game.screenshot(os.path.join(self.shots, "web_phone.png"))
        self.game.touch_node(play)
        self.game.wait_for("the hub after turning", lambda d: self.game.has_class(d, "Level_Screen"), 20)
        self.metrics(1024, 768, mobile=False)
        self.reload_to_title("the title")

    def fullscreen_from_button_only(self):
        """a double-click in the picture stays in the page; the corner button, outside it, goes fullscreen"""
        rects = self.tools.evaluate("[document.getElementById('canvas'), document.getElementById('fullscreen')]"
                                    ".map(e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; })")
        picture, button = rects
        assert button[2] - button[0] >= 44 and button[3] - button[1] >= 44, f"the button is small: {button}"
        apart = button[0] >= picture[2] or button[2] <= picture[0] or button[1] >= picture[3] or button[3] <= picture[1]
        assert apart, f"the button {button} is on the picture {picture}"
        x, y = (picture[0] + picture[2]) / 2, (picture[1] + picture[3]) / 2
        for count in (1, 2):
            for kind in ("mousePressed", "mouseReleased"):
                self.tools.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=count)
        time.sleep(1.0)
        assert self.tools.evaluate("document.fullscreenElement === null"), "a double-click went fullscreen"
        bx, by = (button[0] + button[2]) / 2, (button[1] + button[3]) / 2
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.tools.call("Input.dispatchMouseEvent", type=kind, x=bx, y=by, button="left", clickCount=1)
        self.wait_until("fullscreen from the button", "document.fullscreenElement !== null", 10)
        self.tools.evaluate("document.exitFullscreen()", await_promise=True)


NUMBER_WORDS = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]


def gate_answer(question):
    """The product the gate asks for ("What is six times eight?" -> "48")."""
    words = question.rstrip("?").split()
    return str(NUMBER_WORDS.index(words[2]) * NUMBER_WORDS.index(words[4]))


def grown_ups_corner_step(game, tools, shots):
    """From the title: the grown-ups' button, the gate's right answer, the corner; music turned off
    there is stored and still off after a reload; then turned on again, leaving things as found."""
    def on_title():
        dump = game.wait_for("the title", lambda d: game.has_class(d, "Main_Screen") and
                             not game.has_class(d, "TransitionRoundFade"), 60)
        time.sleep(4.5)  # the title ignores touches for its first 4 s
        return game.dump()

    def open_corner(dump):
        button = game.find(dump, "name", "grown_ups_button")
        assert button, "the title has no grown-ups' button"
        game.click_node(button)
        dump = game.wait_for("the parental gate", lambda d: game.has_class(d, "ParentalGate"), 10)
        assert not game.has_class(dump, "GrownUpsCorner"), "the corner opened before the gate was answered"
        answer = gate_answer(game.find(dump, "name", "question")["text"])
        for digit in answer:
            game.click_node(game.find(game.dump(), "name", "key_" + digit))
        return game.wait_for("the grown-ups' corner", lambda d: game.has_class(d, "GrownUpsCorner"), 10)

    def choose(name):
        game.click_node(game.find(game.dump(), "name", name))
        game.wait_for(name + " chosen", lambda d: game.find(d, "name", name)["picture"] == "Corner_Button_On.png", 10)

    def close_corner():
        game.click_node(game.find(game.dump(), "name", "close_button"))
        return game.wait_for("the corner closed", lambda d: not game.has_class(d, "GrownUpsCorner"), 10)

    dump = open_corner(on_title())
    game.screenshot(os.path.join(shots, "web_grown_ups_corner.png"))
    choose("music_off")
    dump = close_corner()
    assert dump["globals"]["music"] == 0, "music is still on after the corner turned it off"
    assert dump["settings"]["GrownUpsMusicOn"]["value"] is False, "the corner did not store music off"

    tools.evaluate("new Promise(done => Module.lumiSaveNow(done))", await_promise=True)
    tools.call("Page.reload", ignoreCache=True)
    time.sleep(1.0)
    dump = on_title()
    assert dump["globals"]["music"] == 0, "music off was not the default after the reload"
    assert game.find(dump, "name", "music_button")["picture"] == "MS_Sound_Off.png", "the title shows music on"

    open_corner(dump)
    choose("music_on")
    dump = close_corner()
    assert dump["globals"]["music"] == 1, "music did not come back on from the corner"
    tools.evaluate("new Promise(done => Module.lumiSaveNow(done))", await_promise=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(REPO, "build-web", "site"))
    parser.add_argument("--shots", default="")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    options = parser.parse_args()
    if not os.path.exists(os.path.join(options.build, "index.html")):
        print(f"web test: no {options.build}/index.html (run scripts/build_web.sh)", file=sys.stderr)
        return 1

    work = tempfile.mkdtemp(prefix="lumi-web-test-")
    shots = options.shots or work
    os.makedirs(shots, exist_ok=True)
    # A copy: the update step deploys a new build over it.
    site = os.path.join(work, "site")
    shutil.copytree(options.build, site)
    server, address = serve(site)
    browser, port = start_chromium(options.chromium, os.path.join(work, "profile"))
    failures = []
    passed = 0
    try:
        tools = DevTools(page_socket(port))
        tools.call("Runtime.enable")
        tools.call("Page.enable")
        tools.call("Emulation.setDeviceMetricsOverride", width=1024, height=768, deviceScaleFactor=1, mobile=False)
        started = time.time()
        tools.call("Page.navigate", url=address)
        game = Game(tools)

        # The title, drawn and listening (it ignores touches for its first 4 s).
        dump = game.wait_for("the title", lambda d: game.has_class(d, "Main_Screen"), 60)
        print(f"web test: title after {time.time() - started:.1f} s")
        # The start-up, in the order the page's timeline holds it: the splash's picture is decoded
        # before the renderer is asked for (whose creation waits on the browser's graphics), and
        # the first frame comes after both. The browser bench reads these steps by name.
        order = ["lumi: script runs", "lumi: pre-run", "lumi: saved data read", "lumi: main",
                 "lumi: session made", "lumi: splash decoded", "lumi: renderer made", "lumi: launched",
                 "lumi: first frame", "lumi: first frame done"]
        marks = tools.evaluate("performance.getEntriesByType('mark').map(m => m.name)")
        assert [m for m in marks if m in order] == order, f"start-up steps out of order: {marks}"
        time.sleep(4.5)
        game.screenshot(os.path.join(shots, "web_title.png"))
        dump = game.dump()
        play = game.find(dump, "name", "play_button")
        assert play, "the title has no Play button"

        game.click_node(play)
        dump = game.wait_for("the hub", lambda d: game.has_class(d, "Level_Screen") and
                             not game.has_class(d, "TransitionRoundFade"), 20)
        time.sleep(2.5)
        game.screenshot(os.path.join(shots, "web_hub.png"))
        dump = game.dump()
        basket = game.find(dump, "name", "baskets[1]")
        assert basket, "the hub has no middle basket"
        game.touch_node(basket)  # a child's finger, as on a tablet
        game.wait_for("the trolley yard", lambda d: game.has_class(d, "Trolly_view"), 10)
        time.sleep(3.0)
        game.screenshot(os.path.join(shots, "web_yard.png"))

        # What the game wrote is kept by the browser: after a reload the page finds it again.
        tools.evaluate("new Promise(done => Module.lumiSaveNow(done))", await_promise=True)
        written = tools.evaluate("FS.readFile('/save/settings.json', {encoding: 'utf8'})")
        assert written and "SpineIndex" in written, "the game wrote no settings"
        tools.call("Page.reload", ignoreCache=True)
        time.sleep(1.0)
        game.wait_for("the game after the reload", lambda d: game.has_class(d, "SplashScreen") or
                      game.has_class(d, "Main_Screen"), 60)
        found = tools.evaluate("Module.lumiSavedAtStart")
        assert found and json.loads(found) == json.loads(written), "the settings were not there after the reload"

        grown_ups_corner_step(game, tools, shots)
        game.wait_for("the title after the corner", lambda d: game.has_class(d, "Main_Screen"), 60)
        time.sleep(4.5)
        answer_gate(game, address)

        thrown = tools.exceptions()
        assert not thrown, f"the page threw: {thrown[0]}"
        print("web test: title, a click on Play -> hub, a tap on the basket -> trolley yard, settings kept over a reload, "
              "the grown-ups' corner through the gate with music off kept over a reload, "
              "the gate opens the privacy page, no exception")
        passed += 1

        app = WebApp(tools, game, address, site, work, shots)
        for step in app.steps():
            step()
            passed += 1
            print(f"web test: {step.__doc__.strip()}")
        thrown = tools.exceptions()
        assert not thrown, f"the page threw: {thrown[0]}"
    except AssertionError as failure:
        failures.append(str(failure))
    finally:
        browser.kill()
        browser.wait()
        server.kill()
        server.wait()
        if not options.shots:
            shutil.rmtree(work, ignore_errors=True)

    if failures:
        print(f"web test: FAILED: {failures[0]}")
        print(f"{passed} passed, 1 failed")
        return 1
    print(f"{passed} passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
