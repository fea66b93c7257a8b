#!/usr/bin/env python3
"""Checks a built asset pack against assets/manifest.

Every listed file must be present and sound: pictures have the stated size, skeletons parse with
every slot and animation the manifest names (and the stated durations) and stand on their root in
every pose, atlases cover every attachment and match their page, sounds decode, voice lines
sound as their speaker should (see `voices`), property lists parse, the shape file has its six
convex bodies, fonts are TrueType. Manifest promises are kept: a `covers` picture reaches the
window's edges in its squeezed layer, a `text` box contrasts with its label, a held thing with
`shown_in` appears in those animations only. Prints one line per failure and closes with
"N passed, N failed".

--selftest breaks a copy of the pack in known ways and checks that each break is reported.
"""
import argparse
import stat
import json
import os
import plistlib
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


# The manifest is read exactly as the generator reads it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
from assetgen.main import load_manifest  # noqa: E402
from assetgen.skeleton import posed_bounds  # noqa: E402
from assetgen import voice_measure  # noqa: E402

# A skeleton stands on its root: the game places it by its feet and hit-tests the box around its
# pictures, so a picture hanging below the root puts the box over whatever stands in front. Shoes
# may reach a little below (a child's soles, a swinging leg): this share of the standing height.
FEET_MARGIN = 0.03

# What every voice line must sound like, measured on the files the game plays. Lumi and the
# children speak in a child's range; the grown-ups in their own. The range is the line's median
# fundamental.
VOICE_RANGES = {
    "lumi": (250.0, 330.0),
    "girl": (250.0, 330.0),
    "boy": (250.0, 330.0),
    "van": (85.0, 180.0),  # a grown man
    "grownup": (150.0, 250.0),  # a grown woman
}
MIN_MOVEMENT = 0.005  # median pitch change per 10 ms frame, on lines longer than MOVING_LINE
MOVING_LINE = 1.0
LEVEL_SPREAD_DB = 0.5  # every line this close to the median line: all within 1 dB of each other
MAX_EDGE_SILENCE = 0.15  # seconds of quiet before the speech starts and after it ends


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">II", head[16:24])


def png_pixels(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGB or RGBA, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, head = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h, depth, colour, _, _, interlace = head
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB(A) non-interlaced PNGs are read here")
    bpp = 4 if colour == 6 else 3
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line if bpp == 4 else bytearray(
            v for i in range(0, stride, 3) for v in (line[i], line[i + 1], line[i + 2], 255)))
        prev = line
    return w, h, rows


def write_png(path, w, h, rgba):
    """A w x h PNG of one colour."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\0" + bytes(rgba) * w for _ in range(h))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def luminance(r, g, b):
    """Relative luminance of an sRGB colour given as 0..255 values (the WCAG formula)."""
    def lin(v):
        v /= 255.0
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b)


def contrast(l1, l2):
    hi, lo = max(l1, l2), min(l1, l2)
    return (hi + 0.05) / (lo + 0.05)


def parse_atlas(path):
    """Pages and regions of a text atlas: {page: {"size": (w, h), "regions": {name: (x, y, w, h)}}}."""
    pages, page, region = {}, None, None
    with open(path) as f:
        lines = f.read().split("\n")
    expect_page = True
    for raw in lines:
        line = raw.strip()
        if not line:
            expect_page, region = True, None
            continue
        if ":" not in line:
            if expect_page:
                page = pages.setdefault(line, {"size": None, "regions": {}})
                expect_page = False
            else:
                region = line
                page["regions"][region] = [0, 0, 0, 0]
            continue
        key, value = [s.strip() for s in line.split(":", 1)]
        nums = [v.strip() for v in value.split(",")]
        if region is None and key == "size":
            page["size"] = tuple(int(v) for v in nums)
        elif region is not None and key == "xy":
            page["regions"][region][0:2] = [int(v) for v in nums]
        elif region is not None and key == "size":
            page["regions"][region][2:4] = [int(v) for v in nums]
    return pages


def anim_duration(anim):
    times = [0.0]
    for group in ("bones", "slots"):
        for timelines in anim.get(group, {}).values():
            for keys in timelines.values():
                times += [k.get("time", 0.0) for k in keys]
    times += [k.get("time", 0.0) for k in anim.get("events", [])]
    return max(times)


INDEX = "design_sizes.json"


def scaled_evenly(design, stored):
    """Whether `stored` is `design` times one scale, each side rounded up, or one texel (a picture of
    one colour)."""
    if tuple(stored) == (1, 1):
        return True
    (dw, dh), (sw, sh) = design, stored
    low = max((sw - 1) / dw, (sh - 1) / dh)
    high = min(sw / dw, sh / dh)
    return low < high + 1e-9 and high <= 2.0


class Checker:
    def __init__(self, pack):
        self.pack = pack
        self.passed = 0
        self.failures = []
        # pictures stored at another size than their design size
        self.index = {}
        if os.path.isfile(self.path(INDEX)):
            try:
                with open(self.path(INDEX)) as f:
                    self.index = {k: tuple(v) for k, v in json.load(f).items()}
            except (ValueError, TypeError, AttributeError) as exc:
                self.check(INDEX, False, "size index does not parse: %s" % exc)

    def design_size(self, name, stored):
        """The size the game lays a picture out at: the index's, or the size it is stored at. A
        size index entry must be a plain scale of the stored size; when it is not, the picture is
        judged at its stored size (so the checks below say what that size means)."""
        design = self.index.get(name, tuple(stored))
        if self.check(INDEX, scaled_evenly(design, stored),
                      "%s is stored at %s, which is no scale of its design size %s" % (name, tuple(stored), design)):
            return design
        return tuple(stored)

    def check(self, what, cond, detail=""):
        if cond:
            self.passed += 1
        else:
            self.failures.append("%s: %s" % (what, detail))
        return cond

    def path(self, name):
        return os.path.join(self.pack, name)

    def present(self, name):
        return self.check(name, os.path.isfile(self.path(name)) and os.path.getsize(self.path(name)) > 0,
                          "missing or empty")

    def picture(self, e):
        if not self.present(e["name"]):
            return
        try:
            stored = png_size(self.path(e["name"]))
        except ValueError as exc:
            self.check(e["name"], False, str(exc))
            return
        size = self.design_size(e["name"], stored)
        self.check(e["name"], list(size) == list(e["size"]), "size %s, manifest says %s" % (size, e["size"]))
        if e.get("tappable"):
            self.check(e["name"], min(e["size"]) >= 44, "a tappable picture smaller than 44 x 44 points")
        cover = e.get("covers")
        if cover:
            # shown centred in a layer squeezed by x_scale, it must still reach both window edges
            (ww, wh), sx = cover["window"], cover.get("x_scale", 1.0)
            self.check(e["name"], size[0] * sx >= ww and size[1] >= wh,
                       "covers only %.0f x %d of the %d x %d window at x scale %g"
                       % (size[0] * sx, size[1], ww, wh, sx))
        if e.get("text"):
            self.text_contrast(e)

    def text_contrast(self, e):
        """A label without an outline drawn over the picture: the pixels under its box (see-through
        ones taken over white, the worst case for light text) must contrast with the text colour."""
        t = e["text"]
        x0, y0, bw, bh = t["box"]
        ink = t["colour"].lstrip("#")
        ink_l = luminance(int(ink[0:2], 16), int(ink[2:4], 16), int(ink[4:6], 16))
        try:
            sw, sh, rows = png_pixels(self.path(e["name"]))
        except (ValueError, zlib.error, struct.error) as exc:
            self.check(e["name"], False, "pixels do not read: %s" % exc)
            return
        # the box in stored texels, when the picture is stored at another size
        dw, dh = self.index.get(e["name"], (sw, sh))
        x1, y1 = max(x0 * sw // dw + 1, -(-(x0 + bw) * sw // dw)), max(y0 * sh // dh + 1, -(-(y0 + bh) * sh // dh))
        x0, y0 = x0 * sw // dw, y0 * sh // dh
        total = good = 0
        for row in rows[y0:y1]:
            for i in range(x0 * 4, x1 * 4, 4):
                r, g, b, a = row[i], row[i + 1], row[i + 2], row[i + 3] / 255.0
                # Cairo writes un-premultiplied colour; lay it over white
                l = luminance(r * a + 255 * (1 - a), g * a + 255 * (1 - a), b * a + 255 * (1 - a))
                total += 1
                good += contrast(l, ink_l) >= t["min_contrast"]
        # a thin outline or a rounded corner may reach into the box; the text's ground may not
        self.check(e["name"], total and good >= 0.99 * total,
                   "%.0f%% of the text box contrasts %g:1 with #%s (at least 99%% must)"
                   % (100.0 * good / max(1, total), t["min_contrast"], ink))

    def skeleton(self, e):
        for n in (e["name"], e["atlas"], e["page"]):
            if not self.present(n):
                return
        try:
            with open(self.path(e["name"])) as f:
                doc = json.load(f)
        except ValueError as exc:
            self.check(e["name"], False, "JSON does not parse: %s" % exc)
            return
        slots = [s["name"] for s in doc.get("slots", [])]
        for s in e.get("slots_named", []):
            self.check(e["name"], s in slots, "slot %r missing" % s)
        anims = doc.get("animations", {})
        for name, spec in e["animations"].items():
            if self.check(e["name"], name in anims, "animation %r missing" % name):
                d = anim_duration(anims[name])
                self.check(e["name"], abs(d - spec["duration"]) < 1e-3,
                           "animation %r lasts %.3f s, manifest says %.3f" % (name, d, spec["duration"]))
        bones = {b["name"] for b in doc.get("bones", [])}
        if self.check(e["name"], all(s["bone"] in bones for s in doc.get("slots", [])), "a slot names an unknown bone"):
            self.stands_on_root(e["name"], doc)
        self.keys_what_any_animation_moves(e["name"], doc)
        self.hidden_slots_never_coloured(e["name"], doc, e.get("slots_named", []))
        skins = doc.get("skins", [])
        for extra in e.get("rig_params", {}).get("extras", []):
            if "shown_in" in extra:
                self.shown_only_in(e["name"], doc, extra["slot"], extra["shown_in"])
        atts = {}
        for skin in skins:
            for slot, table in skin.get("attachments", {}).items():
                for key, att in table.items():
                    atts[att.get("path", att.get("name", key))] = att
        try:
            pages = parse_atlas(self.path(e["atlas"]))
        except (OSError, ValueError) as exc:
            self.check(e["atlas"], False, "atlas does not parse: %s" % exc)
            return
        regions = {}
        for page_name, page in pages.items():
            self.check(e["atlas"], self.present(page_name) and page["size"] is not None
                       and tuple(page["size"]) == self.design_size(page_name, png_size(self.path(page_name))),
                       "page %r size %s does not match its PNG" % (page_name, page["size"]))
            for r, (x, y, w, h) in page["regions"].items():
                regions[r] = (w, h)
                self.check(e["atlas"], page["size"] and x + w <= page["size"][0] and y + h <= page["size"][1],
                           "region %r leaves its page" % r)
        for name, att in atts.items():
            if self.check(e["atlas"], name in regions, "no region for attachment %r" % name):
                self.check(e["atlas"], regions[name] == (att.get("width"), att.get("height")),
                           "region %r is %s, attachment is %sx%s" % (name, regions[name], att.get("width"), att.get("height")))

    def stands_on_root(self, name, doc):
        """No pose, the setup pose or any moment of any animation, reaches below the root by more
        than FEET_MARGIN of the setup pose's height."""
        try:
            setup = posed_bounds(doc)
        except (KeyError, TypeError, ValueError) as exc:
            self.check(name, False, "the setup pose cannot be placed: %r" % exc)
            return
        if setup is None:
            return
        allowed = FEET_MARGIN * (setup[3] - setup[1])
        lowest = (setup[1], "the setup pose")
        for anim_name, anim in sorted(doc.get("animations", {}).items()):
            times = sorted({k.get("time", 0.0) for group in ("bones", "slots")
                            for timelines in anim.get(group, {}).values()
                            for keys in timelines.values() for k in keys} | {0.0})
            # eased keys never overshoot, so the keys and the moments between them bound the motion
            for t in times + [(a + b) / 2 for a, b in zip(times, times[1:])]:
                box = posed_bounds(doc, anim_name, t)
                if box and box[1] < lowest[0]:
                    lowest = (box[1], "animation %r at %.2f s" % (anim_name, t))
        self.check(name, lowest[0] >= -allowed, "hangs %.0f below its root in %s (at most %.0f: the root is where "
                   "it stands)" % (-lowest[0], lowest[1], allowed))

    def keys_what_any_animation_moves(self, name, doc):
        """Each animation keys every bone and slot timeline that any animation of the skeleton
        has, so one cut short by the next never leaves its pose behind (a lid left open)."""
        anims = doc.get("animations", {})
        moved = {(group, part, kind) for anim in anims.values() for group in ("bones", "slots")
                 for part, timelines in anim.get(group, {}).items() for kind, keys in timelines.items() if keys}
        for anim_name, anim in sorted(anims.items()):
            lacking = sorted("%s %s" % (part, kind) for group, part, kind in moved
                             if not anim.get(group, {}).get(part, {}).get(kind))
            self.check(name, not lacking, "animation %r does not key %s, which another animation moves"
                       % (anim_name, ", ".join(lacking)))

    def hidden_slots_never_coloured(self, name, doc, named):
        """The game hides and shows these slots by their alpha; an animation's colour key would
        undo that every frame."""
        for anim_name, anim in sorted(doc.get("animations", {}).items()):
            coloured = sorted(slot for slot in named if anim.get("slots", {}).get(slot, {}).keys()
                              & {"color", "rgba", "rgb", "alpha", "twoColor", "rgba2", "rgb2"})
            self.check(name, not coloured, "animation %r colours %s, which the game hides by alpha"
                       % (anim_name, ", ".join(coloured)))

    def shown_only_in(self, name, doc, slot, shown_in):
        """A held thing (a full bag) empty at rest, on from the first frame of the animations that
        show it and never put on by any other."""
        setup = next((s for s in doc.get("slots", []) if s["name"] == slot), None)
        if not self.check(name, setup is not None, "slot %r missing" % slot):
            return
        self.check(name, not setup.get("attachment"), "slot %r shows %r at rest" % (slot, setup.get("attachment")))
        skin = {}
        for sk in doc.get("skins", []):
            skin.update(sk.get("attachments", {}).get(slot, {}))
        for anim_name, anim in sorted(doc.get("animations", {}).items()):
            keys = anim.get("slots", {}).get(slot, {}).get("attachment", [])
            if anim_name in shown_in:
                self.check(name, bool(keys) and keys[0].get("time", 0) == 0 and keys[0].get("name") in skin
                           and all(k.get("name") for k in keys),
                           "animation %r does not show slot %r from its start" % (anim_name, slot))
            else:
                self.check(name, not any(k.get("name") for k in keys),
                           "animation %r shows slot %r" % (anim_name, slot))

    def sound(self, e):
        if not self.present(e["name"]):
            return
        res = subprocess.run(["sox", self.path(e["name"]), "-n", "stat"], capture_output=True, text=True)
        length = None
        for line in res.stderr.splitlines():
            if line.startswith("Length (seconds):"):
                length = float(line.split(":")[1])
        if not self.check(e["name"], res.returncode == 0 and length is not None and length > 0.02,
                          "does not decode (%s)" % res.stderr.strip()[:120]):
            return
        # Lines the game follows with another after a fixed time, or caps in a sound action.
        if "max_seconds" in e:
            self.check(e["name"], length <= e["max_seconds"] + 0.06,
                       "lasts %.2f s, the game allows %.2f s" % (length, e["max_seconds"]))

    def voices(self, entries):
        """Each voice line in its speaker's range, with moving intonation, at the common level,
        unclipped and without long silence at either end."""
        measured = []
        for e in entries:
            if not os.path.isfile(self.path(e["name"])):
                continue  # reported missing by sound()
            try:
                x, rate = voice_measure.decode(self.path(e["name"]))
            except subprocess.CalledProcessError:
                continue  # reported as not decoding by sound()
            m = voice_measure.measure(x, rate)
            measured.append((e, m))
            speaker = e.get("speaker", "lumi")
            lo, hi = VOICE_RANGES.get(speaker, (None, None))
            if self.check(e["name"], lo is not None, "no voice range for speaker %r" % speaker):
                self.check(e["name"], lo <= m["f0"] <= hi, "median fundamental %.0f Hz, %s speaks at %.0f-%.0f Hz"
                           % (m["f0"], speaker, lo, hi))
            if m["seconds"] > MOVING_LINE:
                self.check(e["name"], m["movement"] >= MIN_MOVEMENT,
                           "pitch movement %.2f%% per frame, at least %.1f%% (a flat, robotic line)"
                           % (100 * m["movement"], 100 * MIN_MOVEMENT))
            self.check(e["name"], m["clipped"] == 0, "%d clipped samples" % m["clipped"])
            self.check(e["name"], m["lead"] <= MAX_EDGE_SILENCE and m["tail"] <= MAX_EDGE_SILENCE,
                       "silence %.2f s before and %.2f s after the speech (at most %.2f s)"
                       % (m["lead"], m["tail"], MAX_EDGE_SILENCE))
        if not measured:
            return
        middle = sorted(m["level_db"] for _, m in measured)[len(measured) // 2]
        for e, m in measured:
            self.check(e["name"], abs(m["level_db"] - middle) <= LEVEL_SPREAD_DB,
                       "speech level %.1f dBFS, the lines' median is %.1f (within %.1f dB)"
                       % (m["level_db"], middle, LEVEL_SPREAD_DB))

    def plist(self, e):
        """The entry's parsed plist, or None (reported) when it is absent or does not parse."""
        if not self.present(e["name"]):
            return None
        try:
            with open(self.path(e["name"]), "rb") as f:
                return plistlib.load(f)
        except Exception as exc:
            self.check(e["name"], False, "plist does not parse: %s" % exc)
            return None

    def particles(self, e):
        doc = self.plist(e)
        if doc is None:
            return
        for k in ("maxParticles", "duration", "particleLifespan", "emitterType", "angle", "speed",
                  "startParticleSize", "finishParticleSize", "blendFuncSource", "blendFuncDestination"):
            self.check(e["name"], k in doc, "key %r missing" % k)
        tex = doc.get("textureFileName")
        self.check(e["name"], bool(tex) and os.path.isfile(self.path(tex)), "texture %r missing" % tex)

    def shapes(self, e):
        doc = self.plist(e)
        if doc is None:
            return
        meta = doc.get("metadata", {})
        self.check(e["name"], meta.get("format") == 1 and float(meta.get("ptm_ratio", 0)) > 0, "bad metadata")
        bodies = doc.get("bodies", {})
        for name in e["bodies"]:
            body = bodies.get(name)
            if not self.check(e["name"], body is not None and body.get("fixtures"), "body %r missing" % name):
                continue
            for fix in body["fixtures"]:
                for poly in fix.get("polygons", []):
                    pts = [tuple(float(v) for v in p.strip("{} ").split(",")) for p in poly]
                    n = len(pts)
                    crosses = [(pts[(i + 1) % n][0] - pts[i][0]) * (pts[(i + 2) % n][1] - pts[(i + 1) % n][1])
                               - (pts[(i + 1) % n][1] - pts[i][1]) * (pts[(i + 2) % n][0] - pts[(i + 1) % n][0])
                               for i in range(n)]
                    self.check(e["name"], 3 <= n <= 8 and all(c > 0 for c in crosses),
                               "body %r: polygon is not convex counter-clockwise with 3-8 vertices" % name)

    def font(self, e):
        if not self.present(e["name"]):
            return
        with open(self.path(e["name"]), "rb") as f:
            magic = f.read(4)
        self.check(e["name"], magic in (b"\x00\x01\x00\x00", b"true", b"OTTO"), "not a TrueType font")

    def document(self, e, root):
        """A page or text of the repository, shipped as it is."""
        if not self.present(e["name"]):
            return
        with open(self.path(e["name"]), "rb") as f, open(os.path.join(root, e["source"]), "rb") as g:
            self.check(e["name"], f.read() == g.read(), "differs from its source " + e["source"])


def check_modes(c, pack):
    """The pack is installed for every user: files 0644 and the folder 0755, nothing private."""
    mode = stat.S_IMODE(os.stat(pack).st_mode)
    c.check(os.path.basename(os.path.normpath(pack)) + "/", mode == 0o755, "folder mode %o, not 755" % mode)
    for name in sorted(os.listdir(pack)):
        path = os.path.join(pack, name)
        if os.path.isfile(path):
            mode = stat.S_IMODE(os.stat(path).st_mode)
            c.check(name, mode == 0o644, "mode %o, not 644 (others cannot read it)" % mode)


def run(manifest_dir, pack, voice_lines=None, quiet=False):
    doc = load_manifest(manifest_dir)
    c = Checker(pack)
    check_modes(c, pack)
    for e in doc.get("pictures", []):
        c.picture(e)
    for e in doc.get("skeletons", []):
        c.skeleton(e)
    for section in ("sounds", "voices", "music"):
        for e in doc.get(section, []):
            c.sound(e)
    c.voices(doc.get("voices", []))
    for e in doc.get("particles", []):
        c.particles(e)
    for e in doc.get("shapes", []):
        c.shapes(e)
    for e in doc.get("fonts", []):
        c.font(e)
    root = os.path.dirname(os.path.dirname(os.path.abspath(manifest_dir)))
    for e in doc.get("documents", []):
        c.document(e, root)
    if voice_lines:
        spoken = {e["name"]: e for e in doc.get("voices", [])}
        with open(voice_lines) as f:
            for line in json.load(f)["lines"]:
                c.present(line["file"])
                # the generator speaks the manifest's entry: both lists must say the same
                e = spoken.get(line["file"], {})
                c.check(line["file"], (e.get("sentence"), e.get("speaker", "lumi"))
                        == (line.get("sentence"), line.get("speaker", "lumi")),
                        "voice_lines.json has %r said by %s, the manifest's voices %r said by %s"
                        % (line.get("sentence"), line.get("speaker", "lumi"), e.get("sentence"),
                           e.get("speaker", "lumi")))
    if not quiet:
        for f in c.failures:
            print("FAIL " + f)
        print("%d passed, %d failed" % (c.passed, len(c.failures)))
    return c


def selftest(manifest_dir, pack):
    """Each break of a copy of the pack must be reported, naming the broken file."""
    doc = load_manifest(manifest_dir)
    pic = next(e for e in doc["pictures"] if e["size"][0] > 50)
    skel = doc["skeletons"][0]
    snd = doc["sounds"][0]
    line = next(e for e in doc["voices"] if e.get("speaker", "lumi") == "lumi" and "max_seconds" not in e)
    parts = next(iter(doc["particles"]))
    cover = next(e for e in doc["pictures"] if e.get("covers"))
    board = next(e for e in doc["pictures"] if e.get("text"))
    held = next((e, x) for e in doc["skeletons"] for x in e.get("rig_params", {}).get("extras", [])
                if x.get("shown_in"))
    # (label, file, breaker, words the report must have: this check and no other caught it)
    breaks = [
        ("missing picture", pic["name"], lambda p: os.unlink(p)),
        ("picture of the wrong size", pic["name"],
         lambda p: shutil.copyfile(os.path.join(pack, "particle_dot.png"), p)),
        ("skeleton without an animation", skel["name"], lambda p: _drop_animation(p, sorted(skel["animations"])[0])),
        ("skeleton JSON cut short", skel["name"], lambda p: _truncate(p)),
        ("skeleton hanging below its root", skel["name"], lambda p: _lower_root(p, 200), "below its root"),
        ("atlas without a region", skel["atlas"], lambda p: _drop_region(p)),
        ("sound that does not decode", snd["name"], lambda p: open(p, "wb").write(b"not an mp3 at all" * 10)),
        ("broken particle plist", parts["name"], lambda p: open(p, "w").write("<plist><dict><key>")),
        # the size check reports this too; the cover check must say what the size means
        ("backdrop as wide as the window only", cover["name"],
         lambda p: write_png(p, cover["covers"]["window"][0], cover["covers"]["window"][1], (12, 12, 38, 140)),
         "covers only"),
        ("pale board under white text", board["name"],
         lambda p: write_png(p, board["size"][0], board["size"][1], (255, 243, 214, 255)), "contrasts"),
        ("held bag never shown", held[0]["name"],
         lambda p: _drop_slot_timelines(p, held[1]["slot"]), "does not show slot"),
        ("held bag at rest", held[0]["name"],
         lambda p: _show_at_rest(p, held[1]["slot"]), "at rest"),
        ("bin whose Idle leaves the lid where a cheer put it", "Bule.json",
         lambda p: _drop_bone_timeline(p, "Idle", "lid"), "does not key lid"),
        ("receipt the game hides coloured by an animation", "Boy_1_F.json",
         lambda p: _colour_slot(p, "Idle", "bill (2)"), "hides by alpha"),
        ("picture only its owner can read", pic["name"], lambda p: os.chmod(p, 0o600), "mode 600"),
        ("size index naming a design size the picture is no scale of", INDEX,
         lambda p: _skew_index(p), "no scale of its design size"),
        ("Lumi speaking in a grown man's range", line["name"], lambda p: _resox(p, "pitch", "-900"), "fundamental"),
        ("voice line on one flat pitch", line["name"],
         lambda p: _resox(p, "synth", "2", "sawtooth", "280", "gain", "-12", new=True), "pitch movement"),
        ("voice line 3 dB quieter than the others", line["name"], lambda p: _resox(p, "gain", "-3"), "speech level"),
        ("voice line turned up until it clips", line["name"], lambda p: _resox(p, "gain", "18"), "clipped"),
        ("voice line after half a second of silence", line["name"], lambda p: _resox(p, "pad", "0.5", "0"),
         "silence"),
    ]
    ok = 0
    for label, name, breaker, *words in breaks:
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "pack")
            shutil.copytree(pack, copy)
            breaker(os.path.join(copy, name))
            c = run(manifest_dir, copy, quiet=True)
            hit = any(f.startswith(name + ":") and all(w in f for w in words) for f in c.failures)
            print("%s %s (%s)" % ("ok  " if hit else "FAIL", label, name))
            ok += hit
    print("%d passed, %d failed" % (ok, len(breaks) - ok))
    return ok == len(breaks)


def _resox(path, *effects, new=False):
    """The MP3 at `path` run through sox effects (or, with new, replaced by what they make)."""
    tmp = path + ".tmp.mp3"
    src = ["-n", "-r", "22050", "-c", "1"] if new else [path]
    subprocess.run(["sox", "-R", "-D"] + src + ["-C", "64", tmp] + list(effects), check=True,
                   capture_output=True)
    os.replace(tmp, path)


def _drop_animation(path, anim):
    with open(path) as f:
        doc = json.load(f)
    del doc["animations"][anim]
    with open(path, "w") as f:
        json.dump(doc, f)


def _drop_bone_timeline(path, anim, bone):
    with open(path) as f:
        doc = json.load(f)
    del doc["animations"][anim]["bones"][bone]
    with open(path, "w") as f:
        json.dump(doc, f)


def _colour_slot(path, anim, slot):
    with open(path) as f:
        doc = json.load(f)
    doc["animations"][anim].setdefault("slots", {}).setdefault(slot, {})["color"] = [{"time": 0, "color": "ffffffff"}]
    with open(path, "w") as f:
        json.dump(doc, f)


def _drop_slot_timelines(path, slot):
    with open(path) as f:
        doc = json.load(f)
    for anim in doc["animations"].values():
        anim.get("slots", {}).pop(slot, None)
    with open(path, "w") as f:
        json.dump(doc, f)


def _show_at_rest(path, slot):
    with open(path) as f:
        doc = json.load(f)
    for s in doc["slots"]:
        if s["name"] == slot:
            s["attachment"] = slot
    with open(path, "w") as f:
        json.dump(doc, f)


def _lower_root(path, by):
    """The whole figure moved down: its feet `by` below the root (the old bins' middle root)."""
    with open(path) as f:
        doc = json.load(f)
    doc["bones"][0]["y"] = doc["bones"][0].get("y", 0) - by
    with open(path, "w") as f:
        json.dump(doc, f)


def _skew_index(path):
    """Makes the first indexed picture's design size twice as wide as it was."""
    with open(path) as f:
        index = json.load(f)
    name = sorted(index)[0]
    index[name] = [index[name][0] * 2, index[name][1]]
    with open(path, "w") as f:
        json.dump(index, f)


def _truncate(path):
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[: len(data) // 2])


def _drop_region(path):
    with open(path) as f:
        lines = f.read().split("\n")
    # the first region's name is the line after the page's "repeat" line
    i = next(i for i, ln in enumerate(lines) if ln.startswith("repeat")) + 1
    del lines[i:i + 7]
    with open(path, "w") as f:
        f.write("\n".join(lines))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--pack", required=True)
    ap.add_argument("--voice-lines")
    ap.add_argument("--selftest", action="store_true")
    a = ap.parse_args()
    if not os.path.isdir(a.pack):
        print("asset pack folder %s does not exist (build the asset_pack target)" % a.pack)
        print("0 passed, 1 failed")
        return 1
    if a.selftest:
        return 0 if selftest(a.manifest, a.pack) else 1
    c = run(a.manifest, a.pack, a.voice_lines)
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
