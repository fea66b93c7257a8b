"""Spine 3.8 skeletons, their text atlases and atlas pages, built from a rig recipe.

Index: part drawings - rigs (kid, bin, van) - motions (what each animation does) - pack and write.

A rig is a list of bones (parents first), slots (draw order) and region attachments, each
attachment drawn by a part function into the atlas page. Animations are made from named motions
(manifest: animation name -> motion, duration); every animation keys at least one bone so it has
its stated duration, and the last key of every timeline sits exactly at that duration.
"""
import hashlib
import json
import math

import cairo

from . import draw
from .pictures.kit import INK, ellipse, paint, poly, rrect, shade, src, star, text
from .pictures.shared import heart

# ----------------------------------------------------------------------------- part drawings


def part_leg(ctx, w, h, p):
    rrect(ctx, w * 0.15, 2, w * 0.7, h * 0.8, w * 0.3)
    paint(ctx, p["pants"], 3)
    rrect(ctx, 2, h * 0.78, w - 4, h * 0.2, h * 0.08)
    paint(ctx, p["shoes"], 3)


def part_torso(ctx, w, h, p):
    rrect(ctx, 3, 3, w - 6, h - 6, w * 0.3)
    paint(ctx, p["shirt"], 4)
    if p.get("apron"):
        rrect(ctx, w * 0.2, h * 0.25, w * 0.6, h * 0.7, 16)
        paint(ctx, p["apron"], 3)
        ellipse(ctx, w * 0.5, h * 0.5, w * 0.12, w * 0.12)
        paint(ctx, "yellow", 2)
    elif p.get("motif"):
        star(ctx, w * 0.5, h * 0.45, w * 0.18)
        paint(ctx, p["motif"], 3)
    if p.get("skirt"):
        poly(ctx, [(w * 0.05, h * 0.62), (w * 0.95, h * 0.62), (w, h - 2), (0, h - 2)])
        paint(ctx, p["skirt"], 3)


def part_arm(ctx, w, h, p):
    rrect(ctx, w * 0.1, 2, w * 0.8, h * 0.72, w * 0.38)
    paint(ctx, p["shirt"], 3)
    ellipse(ctx, w * 0.5, h * 0.84, w * 0.42, h * 0.14)
    paint(ctx, p["skin"], 3)


def part_head(ctx, w, h, p):
    for dx in (0.06, 0.94):
        ellipse(ctx, w * dx, h * 0.55, w * 0.08, h * 0.1)
        paint(ctx, p["skin"], 3)
    ellipse(ctx, w / 2, h / 2, w * 0.44, h * 0.46)
    paint(ctx, p["skin"], 4)


def part_head_side(ctx, w, h, p):
    """Facing right: the nose stands out of the front, the ear sits on the back half."""
    ellipse(ctx, w * 0.48, h / 2, w * 0.42, h * 0.46)
    paint(ctx, p["skin"], 4)
    ellipse(ctx, w * 0.9, h * 0.56, w * 0.08, h * 0.07)
    paint(ctx, p["skin"], 3)
    ellipse(ctx, w * 0.3, h * 0.55, w * 0.07, h * 0.09)
    paint(ctx, p["skin"], 2)


def part_hair(ctx, w, h, p):
    style = p.get("hair_style", "short")
    front = p.get("front", False)
    c = p["hair"]
    if front:
        ctx.move_to(w * 0.08, h * 0.5)
        ctx.curve_to(w * 0.05, h * 0.0, w * 0.95, h * 0.0, w * 0.92, h * 0.5)
        ctx.curve_to(w * 0.75, h * 0.25, w * 0.55, h * 0.42, w * 0.5, h * 0.25)
        ctx.curve_to(w * 0.4, h * 0.42, w * 0.25, h * 0.3, w * 0.08, h * 0.5)
        ctx.close_path()
        paint(ctx, c, 4)
        if p.get("bow"):
            heart(ctx, w * 0.78, h * 0.12, w * 0.09)
            paint(ctx, p["bow"], 3)
        if p.get("cap"):
            ctx.move_to(w * 0.1, h * 0.45)
            ctx.curve_to(w * 0.1, h * -0.1, w * 0.9, h * -0.1, w * 0.9, h * 0.45)
            ctx.close_path()
            paint(ctx, p["cap"], 4)
            rrect(ctx, w * 0.5, h * 0.36, w * 0.48, h * 0.12, 8)
            paint(ctx, p["cap"], 3)
        return
    if style in ("bob", "long", "pigtails"):
        ellipse(ctx, w / 2, h * 0.52, w * 0.48, h * 0.48)
        paint(ctx, c, 4)
        if style == "long":
            rrect(ctx, w * 0.06, h * 0.5, w * 0.88, h * 0.48, 30)
            paint(ctx, c, 4)
        if style == "pigtails":
            for dx in (0.02, 0.98):
                ellipse(ctx, w * dx, h * 0.7, w * 0.13, h * 0.2)
                paint(ctx, c, 4)
    else:
        ellipse(ctx, w / 2, h * 0.48, w * 0.47, h * 0.44)
        paint(ctx, c, 4)


def part_eyes(ctx, w, h, p):
    kind = p.get("kind", "open")
    for dx in (0.5,) if p.get("single") else (0.22, 0.78):
        cx, cy = w * dx, h / 2
        if kind == "open":
            ellipse(ctx, cx, cy, w * 0.13, h * 0.42)
            paint(ctx, "white", 3)
            ellipse(ctx, cx + w * 0.02, cy + h * 0.06, w * 0.08, h * 0.27)
            src(ctx, p.get("iris", INK))
            ctx.fill()
            ellipse(ctx, cx + w * 0.05, cy - h * 0.08, w * 0.03, h * 0.09)
            src(ctx, "white")
            ctx.fill()
        elif kind == "closed":
            ctx.move_to(cx - w * 0.12, cy)
            ctx.curve_to(cx - w * 0.05, cy + h * 0.3, cx + w * 0.05, cy + h * 0.3, cx + w * 0.12, cy)
            ctx.set_line_width(4)
            src(ctx, INK)
            ctx.stroke()
        elif kind == "happy":
            ctx.move_to(cx - w * 0.12, cy + h * 0.15)
            ctx.curve_to(cx - w * 0.05, cy - h * 0.35, cx + w * 0.05, cy - h * 0.35, cx + w * 0.12, cy + h * 0.15)
            ctx.set_line_width(5)
            ctx.set_line_cap(cairo.LINE_CAP_ROUND)
            src(ctx, INK)
            ctx.stroke()
        elif kind == "sad":
            ellipse(ctx, cx, cy + h * 0.1, w * 0.12, h * 0.32)
            paint(ctx, "white", 3)
            ellipse(ctx, cx, cy + h * 0.18, w * 0.07, h * 0.2)
            src(ctx, INK)
            ctx.fill()
            # sad brows: the inner ends rise
            ctx.move_to(cx - w * 0.13 * (1 if dx < 0.5 else -1), cy - h * 0.18)
            ctx.line_to(cx + w * 0.1 * (1 if dx < 0.5 else -1), cy - h * 0.4)
            ctx.set_line_width(4)
            src(ctx, INK)
            ctx.stroke()


def part_mouth(ctx, w, h, p):
    kind = p.get("kind", "smile")
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    if kind == "smile":
        ctx.arc(w / 2, h * 0.1, w * 0.36, 0.35, math.pi - 0.35)
        ctx.set_line_width(5)
        src(ctx, INK)
        ctx.stroke()
    elif kind == "open":
        ctx.move_to(w * 0.12, h * 0.2)
        ctx.curve_to(w * 0.2, h * 1.05, w * 0.8, h * 1.05, w * 0.88, h * 0.2)
        ctx.close_path()
        paint(ctx, "#b83a3a", 3)
        ellipse(ctx, w / 2, h * 0.72, w * 0.18, h * 0.12)
        src(ctx, "#ff8fa0")
        ctx.fill()
    elif kind == "sad":
        ctx.arc_negative(w / 2, h * 0.95, w * 0.3, -0.5, -math.pi + 0.5)
        ctx.set_line_width(5)
        src(ctx, INK)
        ctx.stroke()
    elif kind == "o":
        ellipse(ctx, w / 2, h / 2, w * 0.16, h * 0.3)
        paint(ctx, "#b83a3a", 3)


def part_blush(ctx, w, h, p):
    single = p.get("single")
    for dx in (0.5,) if single else (0.12, 0.88):
        ellipse(ctx, w * dx, h / 2, w * (0.4 if single else 0.1), h * 0.4)
        src(ctx, "#ff8fa0", 0.6)
        ctx.fill()


def part_picture(ctx, w, h, p):
    """Any picture recipe of draw.py used as a part (the bill, the bags, the van's boxes)."""
    draw.RECIPES[p["recipe"]](ctx, w, h, p.get("params", {}))


def part_bin(ctx, w, h, p):
    c = p["colour"]
    poly(ctx, [(w * 0.06, 4), (w * 0.94, 4), (w * 0.84, h - 4), (w * 0.16, h - 4)])
    paint(ctx, c, 5)
    for fx in (0.3, 0.5, 0.7):
        rrect(ctx, w * fx - 6, h * 0.6, 12, h * 0.33, 6)
        paint(ctx, shade(c, 0.8), 0)
    ctx.save()
    ctx.translate(w / 2, h * 0.75)
    for i in range(3):
        ctx.rotate(2 * math.pi / 3)
        ctx.move_to(0, -h * 0.08)
        ctx.line_to(h * 0.05, -h * 0.13)
    ctx.restore()
    ctx.set_line_width(6)
    src(ctx, "white", 0.8)
    ctx.stroke()


def part_lid(ctx, w, h, p):
    rrect(ctx, 3, h * 0.35, w - 6, h * 0.6, 14)
    paint(ctx, shade(p["colour"], 0.8), 4)
    rrect(ctx, w * 0.38, 3, w * 0.24, h * 0.4, 8)
    paint(ctx, shade(p["colour"], 0.7), 3)


def part_bin_arm(ctx, w, h, p):
    rrect(ctx, w * 0.25, 2, w * 0.5, h * 0.8, w * 0.25)
    paint(ctx, shade(p["colour"], 0.85), 3)
    ellipse(ctx, w / 2, h * 0.85, w * 0.45, h * 0.14)
    paint(ctx, "white", 3)


def part_van(ctx, w, h, p):
    c = p["colour"]
    rrect(ctx, 4, h * 0.2, w - 8, h * 0.78, 30)
    paint(ctx, c, 5)
    rrect(ctx, w * 0.08, 4, w * 0.55, h * 0.35, 24)
    paint(ctx, shade(c, 1.2), 5)
    rrect(ctx, w * 0.14, h * 0.06, w * 0.43, h * 0.22, 14)
    paint(ctx, "#bfe7ff", 3)
    # the name plate stays above the wheels the storeroom puts on the van (at 84 to 88 above its root)
    rrect(ctx, w * 0.62, h * 0.3, w * 0.3, h * 0.2, 8)
    paint(ctx, "yellow", 3)
    text(ctx, "VAN", w * 0.77, h * 0.4, h * 0.13, "white", INK, 2)


def part_mast(ctx, w, h, p):
    for fx in (0.15, 0.85):
        rrect(ctx, w * fx - 8, 2, 16, h - 4, 6)
        paint(ctx, "dark", 3)
    for i in range(1, 6):
        ctx.rectangle(w * 0.15, i * h / 6, w * 0.7, 6)
        paint(ctx, "grey", 2)


def part_fork(ctx, w, h, p):
    rrect(ctx, w - 30, 2, 26, h - 4, 8)
    paint(ctx, "orange", 3)
    rrect(ctx, 2, h - 26, w - 4, 22, 8)
    paint(ctx, "orange", 3)


def part_flag(ctx, w, h, p):
    ctx.rectangle(4, 4, 6, h - 8)
    paint(ctx, "dark", 2)
    poly(ctx, [(10, 6), (w - 4, h * 0.2), (10, h * 0.4)])
    paint(ctx, p.get("colour", "red"), 2)


def part_horn(ctx, w, h, p):
    poly(ctx, [(4, h * 0.4), (w * 0.5, h * 0.3), (w - 4, 4), (w - 4, h - 4), (w * 0.5, h * 0.7), (4, h * 0.6)])
    paint(ctx, "gold", 3)


PARTS = {f.__name__: f for f in (part_leg, part_torso, part_arm, part_head, part_head_side, part_hair,
                                  part_eyes, part_mouth, part_blush, part_picture, part_bin, part_lid,
                                  part_bin_arm, part_van, part_mast, part_fork, part_flag, part_horn)}

# ----------------------------------------------------------------------------- rigs


class Rig:
    def __init__(self):
        self.bones = []        # dicts in Spine layout
        self.slots = []        # (slot name, bone, default attachment or None, colour)
        self.atts = {}         # slot -> {attachment name: (part, params, w, h, x, y, rotation)}
        self.regions = {}      # region name -> (part, params, w, h)
        self.faces = {}        # semantic role -> slot name (eyes, mouth, ...)
        self.shown = {}        # slot empty at rest -> the animations that show its attachment

    def bone(self, name, parent=None, x=0, y=0, length=0, rotation=0):
        b = {"name": name}
        if parent:
            b["parent"] = parent
        for k, v in (("length", length), ("x", x), ("y", y), ("rotation", rotation)):
            if v:
                b[k] = round(v, 2)
        self.bones.append(b)

    def slot(self, name, bone, atts, default=True, hidden=False, colour=None):
        """atts: list of (attachment name, part, params, w, h, x, y[, rotation])."""
        first = atts[0][0] if atts and default else None
        self.slots.append((name, bone, first, "ffffff00" if hidden else colour))
        table = self.atts.setdefault(name, {})
        for a in atts:
            an, part, params, w, h, x, y = a[:7]
            rot = a[7] if len(a) > 7 else 0
            table[an] = (part, params, int(round(w)), int(round(h)), x, y, rot)
            self.regions[an] = (part, params, int(round(w)), int(round(h)))


def kid_rig(p):
    """A child (or Lumi) in front, three-quarter or side view. Feet on the root at (0, 0)."""
    H = p["height"]
    k = H / 620.0
    view = p.get("view", "front")
    side = view == "side"
    r = Rig()
    colours = {c: p[c] for c in ("skin", "hair", "shirt", "pants", "shoes")}
    hip_y, torso_h, torso_w = 180 * k, 200 * k, (150 if side else 190) * k
    head_w, head_h = (230 if side else 250) * k, 250 * k
    leg_w, leg_h = 64 * k, 190 * k
    arm_w, arm_h = 56 * k, 190 * k
    r.bone("root")
    r.bone("hip", "root", y=hip_y)
    spread = (14 if side else 42) * k
    r.bone("leg_l", "hip", x=-spread, length=leg_h, rotation=-90)
    r.bone("leg_r", "hip", x=spread, length=leg_h, rotation=-90)
    r.bone("body", "hip", length=torso_h, rotation=90)
    r.bone("head", "body", x=torso_h - 12 * k, length=head_h, rotation=0)
    sx = (0 if side else torso_w / 2 - 14 * k)
    r.bone("arm_l", "body", x=torso_h - 30 * k, y=sx, length=arm_h, rotation=180)
    r.bone("arm_r", "body", x=torso_h - 30 * k, y=-sx, length=arm_h, rotation=180)
    r.bone("hand_r", "arm_r", x=arm_h * 0.9)
    r.bone("hand_l", "arm_l", x=arm_h * 0.9)

    def bone_att(name, part, params, w, h, along, across=0):
        # Bones point along their length; a region centred `along` the bone, rotated back upright.
        return (name, part, params, w, h, along, across, 90)

    hair = dict(colours, hair_style=p.get("hair_style", "short"), bow=p.get("bow"), cap=p.get("cap"))
    head_y = head_h * 0.5
    r.slot("hair_back", "head", [("hair_back", "part_hair", hair, head_w * 1.12, head_h * 1.1, head_y + 6 * k, 0, -90)])
    legs = dict(colours)
    r.slot("leg_l", "leg_l", [bone_att("leg_l", "part_leg", legs, leg_w, leg_h, leg_h / 2)])
    r.slot("leg_r", "leg_r", [bone_att("leg_r", "part_leg", legs, leg_w, leg_h, leg_h / 2)])
    arm = dict(colours)
    if side:
        r.slot("arm_l", "arm_l", [bone_att("arm_l", "part_arm", arm, arm_w, arm_h, arm_h / 2)])
    torso = dict(colours, apron=p.get("apron"), motif=p.get("motif"), skirt=p.get("skirt"))
    r.slot("body", "body", [("body", "part_torso", torso, torso_w, torso_h + 10 * k, torso_h / 2, 0, -90)])
    if not side:
        r.slot("arm_l", "arm_l", [bone_att("arm_l", "part_arm", arm, arm_w, arm_h, arm_h / 2)])
    head_part = "part_head_side" if side else "part_head"
    r.slot("head", "head", [("head", head_part, dict(colours), head_w, head_h, head_y, 0, -90)])
    # side-on, the face looks right: one eye, one cheek and the mouth on the front half of the
    # head (a bone's y points left on screen, so a face to the right is a negative y)
    ew, eh = (60 if side else 130) * k, 56 * k
    eye_kinds = ("open", "closed", "happy", "sad")
    r.slot("eyes", "head", [("eyes_" + kd, "part_eyes", {"kind": kd, "single": side, "iris": p.get("iris", INK)},
                             ew, eh, head_h * 0.62, -(50 * k if side else 0), -90) for kd in eye_kinds])
    # the cheeks are half strength at rest; happy animations make them glow (a colour timeline)
    bw = 46 * k if side else head_w * 0.7
    r.slot("blush", "head", [("blush", "part_blush", {"single": side}, bw, 30 * k, head_h * 0.47, -(14 * k if side else 0),
                              -90)], colour="ffffff99")
    mw, mh = (50 if side else 70) * k, 40 * k
    r.slot("mouth", "head", [("mouth_" + kd, "part_mouth", {"kind": kd}, mw, mh, head_h * 0.36, -(44 * k if side else 0),
                              -90) for kd in ("smile", "open", "sad", "o")])
    r.slot("hair_front", "head", [("hair_front", "part_hair", dict(hair, front=True), head_w * 1.04, head_h * 0.62,
                                   head_h * 0.78, 0, -90)])
    r.slot("arm_r", "arm_r", [bone_att("arm_r", "part_arm", arm, arm_w, arm_h, arm_h / 2)])
    for extra in p.get("extras", []):
        # held things: {"slot", "bone", "recipe", "params", "size", "offset": [x, y] from the bone,
        # upright}; "hidden" keeps the slot but paints it clear; "shown_in" leaves the slot empty in
        # the setup pose and lists the animations that show it (an attachment key at their start),
        # so it is gone again in every other one; "under" draws it just below that slot (a bag
        # under the arm whose hand grips its handle)
        w, h = extra["size"]
        bone = extra.get("bone", "hand_r")
        # bones under "body" are turned 90 (body) and 180 more (arms): map an upright offset into them
        ox, oy = extra.get("offset", [0, 0])
        if bone in ("hand_r", "hand_l", "arm_r", "arm_l"):
            x, y, rot = -oy, ox, 90
        else:
            x, y, rot = oy, -ox, -90
        r.slot(extra["slot"], bone, [(extra["slot"], "part_picture", {"recipe": extra["recipe"],
                                                                      "params": extra.get("params", {})},
                                      w, h, x, y, rot)], default="shown_in" not in extra,
               hidden=extra.get("hidden", False))
        if extra.get("under"):
            held = r.slots.pop()
            r.slots.insert([sl[0] for sl in r.slots].index(extra["under"]), held)
        if "shown_in" in extra:
            r.shown[extra["slot"]] = list(extra["shown_in"])
    r.faces = {"eyes": "eyes", "mouth": "mouth"}
    r.kind = "kid"
    r.side = side
    return r


def bin_rig(p):
    """A friendly recycling bin (also the hub's yellow character). Root at its feet: the bottom of
    the bin stands on the root and nothing hangs below it, so the skeleton's box starts where it
    stands. The body rises `height` above the root; the lid sits on top (its hinge 10 below the
    body's top edge, the lid picture reaching 45 above it)."""
    W, H = p["width"], p["height"]
    r = Rig()
    c = {"colour": p["colour"]}
    r.bone("root")
    r.bone("body", "root", length=H, rotation=90)
    r.bone("lid", "body", x=H - 10, y=W * 0.35, length=W, rotation=-90)
    # shoulders just inside the sides, so the arms (drawn behind the body) hang from them
    r.bone("arm_l", "body", x=H * 0.55, y=W * 0.33, length=110, rotation=150)
    r.bone("arm_r", "body", x=H * 0.55, y=-W * 0.33, length=110, rotation=-150)
    r.slot("arm_l", "arm_l", [("arm_l", "part_bin_arm", c, 50, 120, 55, 0, -240)])
    r.slot("arm_r", "arm_r", [("arm_r", "part_bin_arm", c, 50, 120, 55, 0, 60)])
    r.slot("body", "body", [("body", "part_bin", c, W, H, H / 2, 0, -90)])
    r.slot("eyes", "body", [("eyes_" + kd, "part_eyes", {"kind": kd}, W * 0.55, 70, H * 0.62, 0, -90)
                            for kd in ("open", "closed", "happy", "sad")])
    r.slot("mouth", "body", [("mouth_" + kd, "part_mouth", {"kind": kd}, W * 0.3, 50, H * 0.48, 0, -90)
                             for kd in ("smile", "open", "sad", "o")])
    # the lid bone points right from the back hinge; its region is centred half a lid along it
    r.slot("lid", "lid", [("lid", "part_lid", c, W * 1.08, 70, W * 0.35, 20, 0)])
    r.faces = {"eyes": "eyes", "mouth": "mouth"}
    r.kind = "bin"
    return r


def van_rig(p):
    """The storeroom van: body with a face, a mast on its left and a lifting fork on the mast.
    Boxes ride on the fork at (-300, 108); the fork's prongs reach x -400 (the pick-up test)."""
    r = Rig()
    c = {"colour": p["colour"]}
    r.bone("root")
    r.bone("body", "root", y=40)
    r.bone("mast", "body", x=-255, y=0)
    r.bone("fork", "root", x=-300, y=108)
    r.slot("mast", "mast", [("mast", "part_mast", {}, 70, 420, 0, 200)])
    # the body stays below 240 above the root: parked at the racks (root at y -10), the van leaves
    # the bottom shelf of the right rack (its places at y 260) in sight
    r.slot("body", "body", [("body", "part_van", c, 420, 190, 10, 100)])
    r.slot("eyes", "body", [("eyes_" + kd, "part_eyes", {"kind": kd}, 150, 50, -40, 146)
                            for kd in ("open", "closed", "happy", "sad")])
    r.slot("mouth", "body", [("mouth_" + kd, "part_mouth", {"kind": kd}, 80, 40, -40, 108)
                             for kd in ("smile", "open", "sad", "o")])
    r.slot("fork", "fork", [("fork", "part_fork", {}, 150, 120, -25, -10)])
    for i in range(1, 7):
        r.slot("New folder/%d" % i, "fork", [("New folder/%d" % i, "part_picture",
                                              {"recipe": "crate", "params": {"fruit": p["boxes"][i - 1], "seed": i}},
                                              90, 90, 0, 0)])
    r.slot("1", "body", [("1", "part_flag", {"colour": "red"}, 60, 90, 120, 240)])
    r.slot("2", "body", [("2", "part_horn", {}, 60, 40, 200, 170)])
    r.faces = {"eyes": "eyes", "mouth": "mouth"}
    r.kind = "van"
    return r


RIGS = {"kid": kid_rig, "bin": bin_rig, "van": van_rig}

# ----------------------------------------------------------------------------- motions


def key(t, **v):
    d = {"time": round(t, 4)}
    d.update({k: round(x, 3) for k, x in v.items()})
    return d


def ease(d):
    d.update({"curve": 0.25, "c2": 0, "c3": 0.75, "c4": 1})
    return d


def wave_keys(d, n, kind, amp, base=0.0, axis="angle", smooth=True):
    """n cycles over duration d of value base -> base + amp -> base."""
    keys = []
    steps = 2 * n
    for i in range(steps + 1):
        t = d * i / steps
        v = base + (amp if i % 2 == 1 else 0)
        k = key(t, **({axis: v} if axis != "xy" else {"x": 1, "y": 1 + v}))
        if smooth and i < steps:
            ease(k)
        keys.append(k)
    return keys


class Anim:
    def __init__(self, rig, d):
        self.rig, self.d = rig, d
        self.bones, self.slots = {}, {}

    def rot(self, bone, keys):
        self.bones.setdefault(bone, {})["rotate"] = keys

    def move(self, bone, keys):
        self.bones.setdefault(bone, {})["translate"] = keys

    def scale(self, bone, keys):
        self.bones.setdefault(bone, {})["scale"] = keys

    def face(self, role, plan):
        """plan: list of (time, attachment suffix); the face part's slot switches attachment."""
        slot = self.rig.faces.get(role)
        if not slot:
            return
        prefix = "eyes_" if role == "eyes" else "mouth_"
        self.slots.setdefault(slot, {})["attachment"] = [{"time": round(t, 4), "name": prefix + s}
                                                        for t, s in plan]

    def flush(self, strength="ff"):
        """Cheeks glow: a colour timeline on the blush slot (kids only)."""
        if any(sl[0] == "blush" for sl in self.rig.slots):
            self.slots.setdefault("blush", {})["color"] = [
                ease({"time": 0, "color": "ffffff99"}), ease({"time": round(self.d * 0.4, 4), "color": "ffffff" + strength}),
                {"time": round(self.d, 4), "color": "ffffff99"}]

    def blink(self, at):
        self.face("eyes", [(0, "open"), (at, "closed"), (at + 0.12, "open")])

    def breathe(self, bone="body", amt=0.03, n=1):
        axis_keys = []
        steps = 2 * n
        for i in range(steps + 1):
            t = self.d * i / steps
            s = 1 + (amt if i % 2 else 0)
            k = key(t, x=s, y=1)
            if i < steps:
                ease(k)
            axis_keys.append(k)
        self.scale(bone, axis_keys)

    def json(self):
        out = {}
        if self.bones:
            out["bones"] = self.bones
        if self.slots:
            out["slots"] = self.slots
        return out


def m_idle(a, p):
    a.breathe(n=max(1, int(round(a.d / 2))))
    a.rot("arm_l", wave_keys(a.d, 1, "rotate", -4))
    a.rot("arm_r", wave_keys(a.d, 1, "rotate", 4))
    a.face("mouth", [(0, "smile")])
    a.face("eyes", [(0, "open")])


def m_idle_eb(a, p):
    m_idle(a, p)
    a.blink(a.d * 0.45)


def m_happy(a, p):
    n = p.get("jumps", 2)
    jump = p.get("jump", 40)
    keys = []
    for i in range(2 * n + 1):
        t = a.d * i / (2 * n)
        keys.append(ease(key(t, x=0, y=jump if i % 2 else 0)) if i < 2 * n else key(t, x=0, y=0))
    a.move("hip" if a.rig.kind == "kid" else "root", keys)
    a.rot("arm_l", [ease(key(0, angle=0)), ease(key(a.d * 0.2, angle=-130)), ease(key(a.d * 0.8, angle=-120)), key(a.d, angle=0)])
    a.rot("arm_r", [ease(key(0, angle=0)), ease(key(a.d * 0.2, angle=130)), ease(key(a.d * 0.8, angle=120)), key(a.d, angle=0)])
    a.face("mouth", [(0, "open")])
    a.face("eyes", [(0, "happy")])
    a.flush()
    if a.rig.kind == "bin":
        a.rot("lid", [ease(key(0, angle=0)), ease(key(a.d * 0.3, angle=35)), ease(key(a.d * 0.7, angle=35)), key(a.d, angle=0)])


def m_happy_idle(a, p):
    a.breathe(amt=0.04, n=max(1, int(round(a.d / 1.5))))
    a.rot("head", wave_keys(a.d, 2, "rotate", 6))
    a.face("mouth", [(0, "smile")])
    a.face("eyes", [(0, "happy")])
    if p.get("blink"):
        a.face("eyes", [(0, "happy"), (a.d * 0.5, "closed"), (a.d * 0.5 + 0.12, "happy")])


def m_sad(a, p):
    """The head droops ("angle" degrees, 10 unless given) and sinks; the mouth and eyes turn sad."""
    tilt = -p.get("angle", 10)
    a.rot("head", [ease(key(0, angle=0)), ease(key(a.d * 0.3, angle=tilt)), ease(key(a.d * 0.8, angle=tilt)), key(a.d, angle=0)])
    if a.rig.kind == "kid":
        # the head sinks into the shoulders; a bin only slumps (the squash below), its feet stay put
        a.move("head", [ease(key(0, x=0, y=0)), ease(key(a.d * 0.3, x=-12, y=0)), ease(key(a.d * 0.8, x=-12, y=0)),
                        key(a.d, x=0, y=0)])
    a.scale("body", [ease(key(0, x=1, y=1)), ease(key(a.d * 0.3, x=0.94, y=1.04)), ease(key(a.d * 0.8, x=0.94, y=1.04)),
                     key(a.d, x=1, y=1)])
    a.face("mouth", [(0, "sad")])
    a.face("eyes", [(0, "sad")] + ([(a.d * 0.6, "closed"), (a.d * 0.6 + 0.15, "sad")] if p.get("blink") else []))
    if a.rig.kind == "bin":
        a.rot("lid", [key(0, angle=0), key(a.d * 0.2, angle=-6), key(a.d * 0.4, angle=6), key(a.d * 0.6, angle=-6), key(a.d, angle=0)])


def m_walk(a, p):
    n = max(1, int(round(a.d / 0.5)))
    amp = 24 if getattr(a.rig, "side", False) else 12
    keys_l, keys_r, bob, arm_l, arm_r = [], [], [], [], []
    for i in range(2 * n + 1):
        t = a.d * i / (2 * n)
        s = (1 if i % 2 else -1) if i not in (0, 2 * n) else 0
        if 0 < i < 2 * n:
            s = 1 if i % 2 else -1
        keys_l.append(key(t, angle=amp * s))
        keys_r.append(key(t, angle=-amp * s))
        arm_l.append(key(t, angle=-amp * s))
        arm_r.append(key(t, angle=amp * s))
        bob.append(key(t, x=0, y=10 if i % 2 else 0))
    a.rot("leg_l", keys_l)
    a.rot("leg_r", keys_r)
    a.rot("arm_l", arm_l)
    a.rot("arm_r", arm_r)
    a.move("hip", bob)
    a.face("mouth", [(0, "smile" if not p.get("happy") else "open")])
    eyes = [(0, "happy" if p.get("happy") else "open")]
    if p.get("blink"):
        eyes += [(a.d * 0.5, "closed"), (a.d * 0.5 + 0.12, eyes[0][1])]
    a.face("eyes", eyes)


def m_look(a, p):
    """Turn the head (and lean) to one side and back; side = -1 left, 1 right, 0 both; "angle" the
    turn in degrees (12 unless given), "lean" how far it moves aside (14 unless given)."""
    side = p.get("side", 0)
    bone = "head" if a.rig.kind == "kid" else "body"
    if side:
        ang = -p.get("angle", 12) * side
        lean = -p.get("lean", 14) * side
        a.rot(bone, [ease(key(0, angle=0)), ease(key(a.d * 0.25, angle=ang)), ease(key(a.d * 0.75, angle=ang)), key(a.d, angle=0)])
        a.move(bone, [ease(key(0, x=0, y=0)), ease(key(a.d * 0.25, x=0, y=lean)), ease(key(a.d * 0.75, x=0, y=lean)),
                      key(a.d, x=0, y=0)])
    else:
        a.rot(bone, [ease(key(0, angle=0)), ease(key(a.d * 0.25, angle=12)), ease(key(a.d * 0.5, angle=0)),
                     ease(key(a.d * 0.75, angle=-12)), key(a.d, angle=0)])
    a.face("eyes", [(0, "open"), (a.d * 0.5, "closed"), (a.d * 0.5 + 0.1, "open")])
    a.face("mouth", [(0, "smile")])


def m_nod(a, p):
    """Look down (dy < 0) or up (dy > 0)."""
    dy = p.get("dy", -1)
    bone = "head" if a.rig.kind == "kid" else "body"
    a.move(bone, [ease(key(0, x=0, y=0)), ease(key(a.d * 0.25, x=12 * dy, y=0)), ease(key(a.d * 0.75, x=12 * dy, y=0)),
                  key(a.d, x=0, y=0)])
    a.rot(bone, [ease(key(0, angle=0)), ease(key(a.d * 0.25, angle=5 * dy)), ease(key(a.d * 0.75, angle=5 * dy)), key(a.d, angle=0)])
    a.face("mouth", [(0, "o" if dy > 0 else "smile")])


def m_wave(a, p):
    n = p.get("waves", 3)
    keys = [ease(key(0, angle=0)), ease(key(a.d * 0.15, angle=150))]
    for i in range(n * 2):
        keys.append(ease(key(a.d * (0.15 + 0.7 * (i + 1) / (2 * n)), angle=150 + (25 if i % 2 == 0 else 0))))
    keys.append(key(a.d, angle=0))
    a.rot("arm_r", keys)
    a.breathe(amt=0.03)
    a.face("mouth", [(0, "open"), (a.d * 0.85, "smile")])
    a.face("eyes", [(0, "happy")])


def m_thumbs(a, p):
    a.rot("arm_r", [ease(key(0, angle=0)), ease(key(a.d * 0.2, angle=120)), ease(key(a.d * 0.85, angle=120)), key(a.d, angle=0)])
    a.move("hip" if a.rig.kind == "kid" else "root", [ease(key(0, x=0, y=0)), ease(key(a.d * 0.3, x=0, y=30)), key(a.d * 0.6, x=0, y=0),
                                                      key(a.d, x=0, y=0)])
    a.face("mouth", [(0, "open")])
    a.face("eyes", [(0, "happy"), (a.d * 0.6, "closed"), (a.d * 0.6 + 0.15, "happy")])


def m_talk(a, p):
    n = max(2, int(a.d / 0.18))
    a.face("mouth", [(a.d * i / n, "open" if i % 2 == 0 else "smile") for i in range(n)] + [(a.d, "smile")])
    a.breathe(amt=0.02)
    a.rot("head", wave_keys(a.d, 2, "rotate", 4))


def m_giggle(a, p):
    a.flush()
    a.scale("body", [ease(key(0, x=1, y=1)), ease(key(a.d * 0.15, x=0.92, y=1.06)), ease(key(a.d * 0.35, x=1.05, y=0.96)),
                     ease(key(a.d * 0.6, x=0.96, y=1.03)), key(a.d, x=1, y=1)])
    a.rot("head", wave_keys(a.d, 3, "rotate", 8))
    a.face("eyes", [(0, "happy")])
    a.face("mouth", [(0, "open")])
    a.rot("arm_l", [ease(key(0, angle=0)), ease(key(a.d * 0.3, angle=-40)), ease(key(a.d * 0.7, angle=-40)), key(a.d, angle=0)])
    a.rot("arm_r", [ease(key(0, angle=0)), ease(key(a.d * 0.3, angle=40)), ease(key(a.d * 0.7, angle=40)), key(a.d, angle=0)])


def m_laugh(a, p):
    a.flush()
    a.rot("body", wave_keys(a.d, 4, "rotate", 3))
    a.move("hip", [key(a.d * i / 8, x=0, y=8 if i % 2 else 0) for i in range(9)])
    a.face("eyes", [(0, "happy")])
    a.face("mouth", [(0, "open")])


def m_eat(a, p):
    a.rot("arm_r", [ease(key(0, angle=0)), ease(key(a.d * 0.2, angle=-150)), ease(key(a.d * 0.5, angle=-150)), key(a.d * 0.7, angle=0),
                    key(a.d, angle=0)])
    n = max(2, int(a.d / 0.25))
    a.face("mouth", [(a.d * i / n, "o" if i % 2 == 0 else "smile") for i in range(n)] + [(a.d, "smile")])
    a.face("eyes", [(0, "happy")])
    a.rot("head", wave_keys(a.d, 3, "rotate", 3))


def m_drink(a, p):
    a.rot("arm_r", [ease(key(0, angle=0)), ease(key(a.d * 0.2, angle=-150)), ease(key(a.d * 0.8, angle=-150)), key(a.d, angle=0)])
    a.rot("head", [ease(key(0, angle=0)), ease(key(a.d * 0.25, angle=10)), ease(key(a.d * 0.8, angle=10)), key(a.d, angle=0)])
    a.face("mouth", [(0, "o"), (a.d * 0.85, "smile")])
    a.face("eyes", [(0, "closed"), (a.d * 0.85, "happy")])


def m_rub(a, p):
    a.rot("arm_r", [key(a.d * i / 6, angle=-60 - (20 if i % 2 else 0)) for i in range(6)] + [key(a.d, angle=0)])
    a.face("mouth", [(0, "o")])
    a.face("eyes", [(0, "open"), (a.d * 0.5, "closed"), (a.d * 0.5 + 0.12, "open")])
    a.rot("head", wave_keys(a.d, 1, "rotate", -6))


def m_worried(a, p):
    """A hand to the cheek, looking at the wet floor (the cleaning customer). The right hand, which
    holds the receipt, only lifts a little away from the body: raised, the receipt would cover
    the face."""
    a.rot("arm_l", [ease(key(0, angle=0)), ease(key(a.d * 0.2, angle=150)), ease(key(a.d * 0.8, angle=150)), key(a.d, angle=0)])
    a.rot("arm_r", [ease(key(0, angle=0)), ease(key(a.d * 0.2, angle=-25)), ease(key(a.d * 0.8, angle=-25)), key(a.d, angle=0)])
    a.rot("head", wave_keys(a.d, 2, "rotate", 7))
    a.face("mouth", [(0, "o")])
    eyes = [(0, "open")]
    if p.get("blink"):
        eyes += [(a.d * 0.5, "closed"), (a.d * 0.5 + 0.12, "open")]
    a.face("eyes", eyes)


def m_hold_bag(a, p):
    a.breathe(amt=0.03, n=2)
    a.move("hip", [key(a.d * i / 4, x=0, y=12 if i % 2 else 0) for i in range(5)])
    a.face("mouth", [(0, "open")])
    a.face("eyes", [(0, "happy")])


def m_drive(a, p):
    """The van rumbling on its wheels (start) or bouncing (happy end)."""
    amp = p.get("amp", 4)
    n = p.get("n", 8)
    a.move("body", [key(a.d * i / n, x=0, y=amp if i % 2 else 0) for i in range(n + 1)])
    a.face("mouth", [(0, p.get("mouth", "smile"))])
    a.face("eyes", [(0, p.get("eyes", "open"))])


def m_lift(a, p):
    """The van's fork goes up to `height` (Up) or comes down from it (Down)."""
    h = p["height"]
    up = p.get("up", True)
    a.move("fork", [ease(key(0, x=0, y=0 if up else h)), key(a.d, x=0, y=h if up else 0)])
    a.move("body", [key(a.d * i / 6, x=0, y=2 if i % 2 else 0) for i in range(7)])
    a.face("mouth", [(0, "o" if up else "smile")])


def m_front(a, p):
    """The van looks at the child: eyes open wide, a little hop."""
    a.move("body", [ease(key(0, x=0, y=0)), ease(key(a.d * 0.4, x=0, y=14)), key(a.d, x=0, y=0)])
    a.face("eyes", [(0, "open")] + ([(a.d * 0.6, "closed"), (a.d * 0.6 + 0.12, "open")] if p.get("blink") else []))
    a.face("mouth", [(0, "smile")])


def m_look_up(a, p):
    """Bins: the lid lifts a little and the eyes look up (Idle2)."""
    a.rot("lid", [ease(key(0, angle=0)), ease(key(a.d * 0.3, angle=18)), ease(key(a.d * 0.7, angle=18)), key(a.d, angle=0)])
    a.scale("body", [ease(key(0, x=1, y=1)), ease(key(a.d * 0.3, x=0.97, y=1.05)), ease(key(a.d * 0.7, x=0.97, y=1.05)), key(a.d, x=1, y=1)])
    a.face("mouth", [(0, "open")])
    a.face("eyes", [(0, "open"), (a.d * 0.8, "closed"), (a.d * 0.8 + 0.12, "open")])


MOTIONS = {f.__name__[2:]: f for f in (m_idle, m_idle_eb, m_happy, m_happy_idle, m_sad, m_walk, m_look, m_nod,
                                       m_wave, m_thumbs, m_talk, m_giggle, m_laugh, m_eat, m_drink, m_rub,
                                       m_worried, m_hold_bag, m_drive, m_lift, m_front, m_look_up)}


def _clip(anim, d):
    """Every timeline ends exactly at the duration; bones the rig lacks are dropped."""
    names = {b["name"] for b in anim.rig.bones}
    for bone in list(anim.bones):
        if bone not in names:
            del anim.bones[bone]
            continue
        for tl in anim.bones[bone].values():
            tl[-1].pop("curve", None)
            for k in ("c2", "c3", "c4"):
                tl[-1].pop(k, None)
            if tl[-1]["time"] != round(d, 4):
                tl.append(dict(tl[-1], time=round(d, 4)))
    for slot in anim.slots.values():
        for tl in slot.values():
            if tl[-1]["time"] > d:
                tl[-1]["time"] = round(d, 4)
            for k in ("curve", "c2", "c3", "c4"):
                tl[-1].pop(k, None)


def build_animation(rig, spec):
    d = float(spec["duration"])
    a = Anim(rig, d)
    MOTIONS[spec["motion"]](a, spec.get("params", {}))
    if not a.bones:
        a.rot("root", [key(0, angle=0), key(d, angle=0)])
    _clip(a, d)
    return a.json()

def key_everything_any_animation_moves(anims, rig):
    """Every animation keys, at its start, each bone and slot timeline that any other animation of
    the skeleton has, at its setup value (where it keys nothing else): cut short by another
    animation, an animation never leaves a lid open, an arm up or a held thing shown. A colour key
    overrides the alpha the game hides a slot with, so the slots it hides by name (`slots_named`:
    the receipt, the riders' bags, the van's boxes) must stay free of colour timelines (the pack
    check fails one): this adds one only where another animation has it (the cheeks' glow)."""
    setup_slot = {name: (att, colour or "ffffffff") for name, _, att, colour in rig.slots}
    bone_kinds, slot_kinds = set(), set()
    for anim in anims.values():
        bone_kinds |= {(b, kind) for b, tls in anim.get("bones", {}).items() for kind in tls}
        slot_kinds |= {(sl, kind) for sl, tls in anim.get("slots", {}).items() for kind in tls}
    rest = {"rotate": {"angle": 0}, "translate": {"x": 0, "y": 0}, "scale": {"x": 1, "y": 1}}
    for anim in anims.values():
        for bone, kind in sorted(bone_kinds):
            anim.setdefault("bones", {}).setdefault(bone, {}).setdefault(kind, [dict(time=0, **rest[kind])])
        for slot, kind in sorted(slot_kinds):
            att, colour = setup_slot[slot]
            first = {"time": 0, "name": att} if kind == "attachment" else {"time": 0, "color": colour}
            anim.setdefault("slots", {}).setdefault(slot, {}).setdefault(kind, [first])


# ----------------------------------------------------------------------------- pack and write


def pack(regions, page_w, page_h, pad=2):
    """Shelf packing, tallest first, ties by name: the same regions always land in the same place."""
    order = sorted(regions.items(), key=lambda kv: (-kv[1][3], -kv[1][2], kv[0]))
    x = y = shelf = 0
    out = {}
    for name, (_, _, w, h) in order:
        if x + w + pad > page_w:
            x, y, shelf = 0, y + shelf + pad, 0
        if w + pad > page_w or y + h + pad > page_h:
            raise ValueError("atlas page %dx%d too small for region %s" % (page_w, page_h, name))
        out[name] = (x + pad, y + pad)
        x += w + pad
        shelf = max(shelf, h)
    return out


def used_height(regions, places, pad=2, step=16):
    """Rows a page needs for its packed regions: the lowest one's bottom and its padding."""
    bottom = max((places[name][1] + regions[name][3] for name in places), default=0) + pad
    return -(-bottom // step) * step


def build(entry, rig_params, out_dir, scale=1.0):
    """Writes <name>.json, its atlas and page. Returns the files written, the page's design size
    and the size it is stored at.

    The atlas gives regions in design units (the attachments' sizes); the page's pixels may be
    stored at `scale` of that (the largest scale the character is drawn at), every region scaled
    with it. The gap between regions then widens so that at least two stored texels part them:
    filtering never reads a neighbour's colour."""
    import os
    rig = RIGS[entry["rig"]](rig_params)
    # Skins: every attachment in the default skin.
    skins_att = {}
    for slot, table in rig.atts.items():
        skins_att[slot] = {}
        for an, (part, params, w, h, x, y, rot) in sorted(table.items()):
            a = {"width": w, "height": h}
            if x:
                a["x"] = round(x, 2)
            if y:
                a["y"] = round(y, 2)
            if rot:
                a["rotation"] = rot
            skins_att[slot][an] = a
    slots = []
    for name, bone, att, colour in rig.slots:
        s = {"name": name, "bone": bone}
        if colour:
            s["color"] = colour
        if att:
            s["attachment"] = att
        slots.append(s)
    anims = {name: build_animation(rig, spec) for name, spec in sorted(entry["animations"].items())}
    for slot, names in sorted(rig.shown.items()):
        for name in names:
            if name not in anims:
                raise ValueError("%s: slot %r is to be shown in %r, which is not one of its animations"
                                 % (entry["name"], slot, name))
            anims[name].setdefault("slots", {}).setdefault(slot, {})["attachment"] = [{"time": 0, "name": slot}]
    key_everything_any_animation_moves(anims, rig)
    page_w, page_h = entry["page_size"]
    pad = max(2, math.ceil(2 / min(1.0, scale) - 1e-9))
    places = pack(rig.regions, page_w, page_h, pad)
    # The page ends below its lowest region (rounded up to 16 rows): the rest would be empty
    # texels that every screen showing the character keeps in memory. Regions keep their places.
    page_h = min(page_h, used_height(rig.regions, places, pad))
    stored = (max(1, math.ceil(page_w * scale - 1e-9)), max(1, math.ceil(page_h * scale - 1e-9)))
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, *stored)
    ctx = cairo.Context(surf)
    if stored != (page_w, page_h):
        ctx.scale(stored[0] / page_w, stored[1] / page_h)
    for name in sorted(places):
        part, params, w, h = rig.regions[name]
        px, py = places[name]
        ctx.save()
        ctx.rectangle(px, py, w, h)
        ctx.clip()
        ctx.translate(px, py)
        PARTS[part](ctx, w, h, params)
        ctx.restore()
    surf.flush()
    base = entry["name"][:-len(".json")]
    page = entry["page"]
    surf.write_to_png(os.path.join(out_dir, page))
    lines = [page, "size: %d,%d" % (page_w, page_h), "format: RGBA8888", "filter: Linear,Linear",
             "repeat: none"]
    for name in sorted(places):
        _, _, w, h = rig.regions[name]
        px, py = places[name]
        lines += [name, "  rotate: false", "  xy: %d, %d" % (px, py), "  size: %d, %d" % (w, h),
                  "  orig: %d, %d" % (w, h), "  offset: 0, 0", "  index: -1"]
    atlas_text = "\n".join(lines) + "\n"
    with open(os.path.join(out_dir, base + ".atlas"), "w") as f:
        f.write(atlas_text)
    doc = {
        "skeleton": {"hash": "", "spine": "3.8.99", "x": 0, "y": 0, "width": 0, "height": 0,
                     "images": "./images/", "audio": ""},
        "bones": rig.bones,
        "slots": slots,
        "skins": [{"name": "default", "attachments": skins_att}],
        "animations": anims,
    }
    # the header's box is the setup pose's, as the editor writes it
    x0, y0, x1, y1 = posed_bounds(doc) or (0, 0, 0, 0)
    doc["skeleton"].update(x=round(x0, 2), y=round(y0, 2), width=round(x1 - x0, 2), height=round(y1 - y0, 2))
    body = json.dumps(doc, sort_keys=False, separators=(",", ":"))
    doc["skeleton"]["hash"] = hashlib.sha1(body.encode()).hexdigest()[:16]
    with open(os.path.join(out_dir, entry["name"]), "w") as f:
        json.dump(doc, f, indent=1)
    return [entry["name"], base + ".atlas", page], (page_w, page_h), stored


def load_built(out_dir, entry):
    """Reads a built skeleton back: (JSON document, page surface, region positions)."""
    import os
    doc = json.load(open(os.path.join(out_dir, entry["name"])))
    page = cairo.ImageSurface.create_from_png(os.path.join(out_dir, entry["page"]))
    regions, cur = {}, None
    for ln in open(os.path.join(out_dir, entry["atlas"])).read().split("\n"):
        if ln and not ln.startswith(" ") and ":" not in ln:
            cur = ln
        elif ln.strip().startswith("xy:") and cur:
            regions[cur] = [int(v) for v in ln.split(":")[1].split(",")]
    return doc, page, regions


def _sample(keys, t, fields, default):
    """A timeline's values at time t, straight between keys (the eased curves never leave the range
    of their two keys, so a pose at every key time bounds the whole animation)."""
    if not keys:
        return default
    if t <= keys[0]["time"]:
        return [keys[0].get(f, d) for f, d in zip(fields, default)]
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t <= b["time"]:
            u = (t - a["time"]) / max(1e-6, b["time"] - a["time"])
            return [a.get(f, d) + (b.get(f, d) - a.get(f, d)) * u for f, d in zip(fields, default)]
    return [keys[-1].get(f, d) for f, d in zip(fields, default)]


def posed_regions(doc, anim=None, t=0.0):
    """The region attachments shown at time t of an animation (None: the setup pose), in draw
    order: (slot, attachment name, slot colour, width, height, matrix from the region's centred
    space into the skeleton's, y up with the root's origin at (0, 0))."""
    tl = doc["animations"].get(anim, {}) if anim else {}
    world = {}
    for b in doc["bones"]:
        bt = tl.get("bones", {}).get(b["name"], {})
        r = b.get("rotation", 0) + _sample(bt.get("rotate"), t, ["angle"], [0])[0]
        tx, ty = _sample(bt.get("translate"), t, ["x", "y"], [0, 0])
        sx, sy = _sample(bt.get("scale"), t, ["x", "y"], [1, 1])
        x, y = b.get("x", 0) + tx, b.get("y", 0) + ty
        ra = math.radians(r)
        local = cairo.Matrix(math.cos(ra) * sx, math.sin(ra) * sx, -math.sin(ra) * sy, math.cos(ra) * sy, x, y)
        if "parent" in b:
            local = local.multiply(world[b["parent"]])
        world[b["name"]] = local
    skin = doc["skins"][0]["attachments"]
    out = []
    for s in doc["slots"]:
        att = s.get("attachment")
        for k in tl.get("slots", {}).get(s["name"], {}).get("attachment", []):
            if k["time"] <= t:
                att = k["name"]
        if not att:
            continue
        a = skin[s["name"]][att]
        ra = math.radians(a.get("rotation", 0))
        am = cairo.Matrix(math.cos(ra), math.sin(ra), -math.sin(ra), math.cos(ra), a.get("x", 0), a.get("y", 0))
        out.append((s["name"], att, s.get("color", "ffffffff"), a["width"], a["height"],
                    am.multiply(world[s["bone"]])))
    return out


def posed_bounds(doc, anim=None, t=0.0):
    """(x0, y0, x1, y1) around every region shown at time t, see-through ones included (the game's
    hit box counts them too); None when nothing is shown."""
    pts = [m.transform_point(x, y) for _, _, _, w, h, m in posed_regions(doc, anim, t)
           for x, y in ((-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2))]
    if not pts:
        return None
    return (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts))


def draw_pose(ctx, built, anim, t, hidden=()):
    """Draws a built skeleton posed at time t of an animation into ctx, whose user space must be
    the skeleton's (y up, root at the origin). Slots in `hidden` are left out."""
    doc, page, regions = built
    base = ctx.get_matrix()
    for slot, att, colour, w, h, m in posed_regions(doc, anim, t):
        if slot in hidden or colour[6:8] == "00":
            continue
        ctx.save()
        ctx.set_matrix(m.multiply(base))
        ctx.translate(-w / 2, h / 2)
        ctx.scale(1, -1)
        rx, ry = regions[att]
        ctx.rectangle(0, 0, w, h)
        ctx.clip()
        ctx.set_source_surface(page, -rx, -ry)
        ctx.paint()
        ctx.restore()


def render_pose(entry, rig_params, anim, t, path, size=(700, 800)):
    """Draws the skeleton posed at time t of an animation into a PNG (a visual check)."""
    import tempfile
    with tempfile.TemporaryDirectory() as tmp:
        build(entry, rig_params, tmp)
        built = load_built(tmp, entry)
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, *size)
    ctx = cairo.Context(surf)
    ctx.set_source_rgb(0.85, 0.9, 0.95)
    ctx.paint()
    ctx.translate(size[0] / 2, size[1] - 40)
    ctx.scale(1, -1)
    draw_pose(ctx, built, anim, t)
    surf.write_to_png(path)
