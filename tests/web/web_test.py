#!/usr/bin/env python3
"""The browser build played in headless Chromium over its DevTools protocol.

Serves build-web/ on 127.0.0.1, opens the page, and checks as a child would: the title is drawn,
a click on Play reaches the hub, a finger's tap on the middle basket opens the trolley yard; then that the
settings the game wrote are there again after a reload, and that no exception was thrown. The
grown-ups' corner has its own step: through the parental gate, music turned off there is still off
after a reload. Saves screenshots of the title, the hub, the yard and the corner into the folder
given by --shots (default: a temporary folder that is removed).

    python3 tests/web/web_test.py [--build build-web] [--shots DIR] [--chromium chromium]
"""

import argparse
import base64
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian: python3-websocket

DESIGN_W, DESIGN_H = 1024.0, 768.0


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(Quiet, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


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
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "..", "build-web"))
    parser.add_argument("--shots", default="")
    parser.add_argument("--chromium", default=shutil.which("chromium") or "chromium")
    options = parser.parse_args()
    if not os.path.exists(os.path.join(options.build, "index.html")):
        print(f"web test: no {options.build}/index.html (run scripts/build_web.sh)", file=sys.stderr)
        return 1

    work = tempfile.mkdtemp(prefix="lumi-web-test-")
    shots = options.shots or work
    os.makedirs(shots, exist_ok=True)
    server = serve(options.build)
    address = f"http://127.0.0.1:{server.server_address[1]}/"
    browser, port = start_chromium(options.chromium, os.path.join(work, "profile"))
    failures = []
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

        thrown = tools.exceptions()
        assert not thrown, f"the page threw: {thrown[0]}"
    except AssertionError as failure:
        failures.append(str(failure))
    finally:
        browser.kill()
        browser.wait()
        server.shutdown()
        if not options.shots:
            shutil.rmtree(work, ignore_errors=True)

    if failures:
        print(f"web test: FAILED: {failures[0]}")
        print("0 passed, 1 failed")
        return 1
    print("web test: title, a click on Play -> hub, a tap on the basket -> trolley yard, settings kept over a reload, "
          "the grown-ups' corner through the gate with music off kept over a reload, no exception")
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
