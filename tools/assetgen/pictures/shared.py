"""Recipes that several screens show: the backgrounds, the interface (buttons, boards, icons,
hint hands), and the furniture, machines and props found on more than one screen.
"""
import math
import random

import cairo
from .kit import INK, col, ellipse, face, gloss, paint, poly, rrect, shade, src, star, text, vgrad


def bg_sky(ctx, w, h, p):
    vgrad(ctx, 0, 0, w, h, p.get("top", "#5fb8f0"), p.get("bottom", "#cdefff"))
    ellipse(ctx, w * 0.83, h * 0.16, 70, 70)
    paint(ctx, "#ffe066", 0)
    for i in range(12):
        a = i * math.pi / 6
        ctx.move_to(w * 0.83 + 85 * math.cos(a), h * 0.16 + 85 * math.sin(a))
        ctx.line_to(w * 0.83 + 110 * math.cos(a), h * 0.16 + 110 * math.sin(a))
    ctx.set_line_width(10)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    src(ctx, "#ffe066")
    ctx.stroke()
    for cx, cy, s in ((0.15, 0.22, 1.0), (0.45, 0.12, 0.7), (0.62, 0.35, 0.8)):
        cloud_shape(ctx, w * cx, h * cy, 120 * s, 50 * s, (1, 1, 1, 0.8), 0)


def cloud_shape(ctx, cx, cy, rw, rh, fill, lw):
    for dx, dy, r in ((-0.55, 0.15, 0.45), (-0.15, -0.2, 0.6), (0.35, -0.05, 0.5), (0.7, 0.2, 0.35)):
        ellipse(ctx, cx + dx * rw, cy + dy * rh, r * rw, r * rh * 1.6)
    ctx.rectangle(cx - 0.8 * rw, cy, 1.6 * rw, 0.55 * rh)
    src(ctx, fill)
    ctx.fill()


def bg_room(ctx, w, h, p):
    """An inside wall over a floor; the horizon is a fraction of the height from the top."""
    hz = h * p.get("horizon", 0.62)
    vgrad(ctx, 0, 0, w, hz, shade(p.get("wall", "wall"), 1.1), p.get("wall", "wall"))
    stripe = p.get("stripe")
    if stripe:
        for x in range(0, w, 64):
            ctx.rectangle(x, 0, 28, hz)
        src(ctx, stripe, 0.35)
        ctx.fill()
    band = p.get("band", "orange")
    ctx.rectangle(0, hz - 26, w, 26)
    src(ctx, band)
    ctx.fill()
    floor = p.get("floor", "floor")
    vgrad(ctx, 0, hz, w, h - hz, shade(floor, 1.08), shade(floor, 0.9))
    tile = p.get("tile", 96)
    ctx.set_line_width(2)
    src(ctx, shade(floor, 0.8))
    for x in range(-w, 2 * w, tile):
        ctx.move_to(w / 2 + (x - w / 2) * 0.6, hz)
        ctx.line_to(x, h)
    y = hz
    step = 18
    while y < h:
        ctx.move_to(0, y)
        ctx.line_to(w, y)
        y += step
        step *= 1.35
    ctx.stroke()
    for item in p.get("windows", []):
        x, y, ww, hh = item
        rrect(ctx, x, y, ww, hh, 12)
        paint(ctx, "#bfe7ff", 5)
        ctx.move_to(x + ww / 2, y)
        ctx.line_to(x + ww / 2, y + hh)
        ctx.set_line_width(5)
        src(ctx, INK)
        ctx.stroke()
    for item in p.get("signs", []):
        x, y, label = item
        rrect(ctx, x - 90, y - 28, 180, 56, 14)
        paint(ctx, p.get("sign", "teal"), 4)
        text(ctx, label, x, y, 30, "white", INK, 3, maxw=160)
    for item in p.get("bunting", [1] if p.get("flags", True) else []):
        cols = ["red", "yellow", "blue", "green", "pink", "orange"]
        for i, x in enumerate(range(10, w, 56)):
            poly(ctx, [(x, 8), (x + 48, 8), (x + 24, 48)])
            paint(ctx, cols[i % len(cols)], 2)


def bg_outdoor(ctx, w, h, p):
    """Sky, a row of shop fronts, grass and a road: the yard in front of the shop."""
    hz = h * p.get("horizon", 0.3)
    vgrad(ctx, 0, 0, w, hz, "#74c7f2", "#d4f1ff")
    vgrad(ctx, 0, hz, w, h - hz, "#a6dd6e", "#7cc452")
    road_top = h * p.get("road", 0.55)
    ctx.rectangle(0, road_top, w, h - road_top)
    src(ctx, "#9aa3ad")
    ctx.fill()
    ctx.rectangle(0, road_top - 18, w, 18)
    src(ctx, "#e7e2d6")
    ctx.fill()
    ctx.set_line_width(3)
    src(ctx, "#ffffff", 0.8)
    for x in range(40, w, 150):
        ctx.rectangle(x, road_top + 40, 4, h - road_top - 60)
    ctx.fill()
    for i, x in enumerate(range(20, w, 90)):
        ellipse(ctx, x, hz + 30 + (i % 3) * 18, 8, 8)
        src(ctx, ["#ff7aa8", "#ffe14d", "#ffffff"][i % 3])
        ctx.fill()


def bg_dim(ctx, w, h, p):
    ctx.rectangle(0, 0, w, h)
    ctx.set_source_rgba(0.05, 0.05, 0.15, p.get("alpha", 0.55))
    ctx.fill()


def shopfront(ctx, w, h, p):
    x, y, bw, bh = p.get("box", [w * 0.1, h * 0.15, w * 0.8, h * 0.8])
    rrect(ctx, x, y, bw, bh, 16)
    paint(ctx, p.get("colour", "#fff1d0"), 6)
    # striped awning
    aw = bh * 0.18
    n = 10
    for i in range(n):
        rrect(ctx, x - 10 + i * (bw + 20) / n, y + 40, (bw + 20) / n, aw, 8)
        paint(ctx, "red" if i % 2 == 0 else "white", 3)
    # windows and the open doorway in the middle
    for fx in (0.08, 0.70):
        rrect(ctx, x + bw * fx, y + bh * 0.42, bw * 0.22, bh * 0.3, 10)
        paint(ctx, "#bfe7ff", 5)
    rrect(ctx, x + bw * 0.36, y + bh * 0.35, bw * 0.28, bh * 0.65, 12)
    paint(ctx, p.get("door", "#ffd59a"), 5)
    if p.get("label"):
        text(ctx, p["label"], x + bw / 2, y + 20, 32, "white", INK, 4, maxw=bw * 0.8)


def registrar(table):
    """A decorator factory that files drawing routines in `table` under a name."""
    def register(name):
        def reg(f):
            table[name] = f
            return f
        return reg
    return register


ICONS = {}


icon = registrar(ICONS)


@icon("play")
def _play(ctx, cx, cy, s):
    poly(ctx, [(cx - s * 0.3, cy - s * 0.4), (cx + s * 0.45, cy), (cx - s * 0.3, cy + s * 0.4)])
    paint(ctx, "white", 3)


@icon("gear")
def _gear(ctx, cx, cy, s):
    star(ctx, cx, cy, s * 0.5, 8, 0.75, 0)
    paint(ctx, "white", 3)
    ellipse(ctx, cx, cy, s * 0.17, s * 0.17)
    paint(ctx, "#8a93a0", 3)


@icon("menu")
def _menu(ctx, cx, cy, s):
    for dy in (-0.25, 0, 0.25):
        rrect(ctx, cx - s * 0.35, cy + dy * s - s * 0.06, s * 0.7, s * 0.12, s * 0.06)
        paint(ctx, "white", 2)


@icon("home")
def _home(ctx, cx, cy, s):
    poly(ctx, [(cx - s * 0.45, cy), (cx, cy - s * 0.45), (cx + s * 0.45, cy)])
    paint(ctx, "white", 3)
    ctx.rectangle(cx - s * 0.3, cy - s * 0.02, s * 0.6, s * 0.42)
    paint(ctx, "white", 3)
    ctx.rectangle(cx - s * 0.09, cy + s * 0.15, s * 0.18, s * 0.25)
    paint(ctx, "#f59a2c", 2)


@icon("mic")
def _mic(ctx, cx, cy, s):
    rrect(ctx, cx - s * 0.16, cy - s * 0.42, s * 0.32, s * 0.55, s * 0.16)
    paint(ctx, "white", 3)
    ctx.arc(cx, cy - s * 0.05, s * 0.28, 0, math.pi)
    ctx.set_line_width(s * 0.07)
    src(ctx, "white")
    ctx.stroke()
    ctx.rectangle(cx - s * 0.04, cy + s * 0.22, s * 0.08, s * 0.16)
    ctx.rectangle(cx - s * 0.18, cy + s * 0.36, s * 0.36, s * 0.07)
    ctx.fill()


@icon("speaker")
def _speaker(ctx, cx, cy, s):
    poly(ctx, [(cx - s * 0.42, cy - s * 0.15), (cx - s * 0.2, cy - s * 0.15), (cx + s * 0.05, cy - s * 0.4),
               (cx + s * 0.05, cy + s * 0.4), (cx - s * 0.2, cy + s * 0.15), (cx - s * 0.42, cy + s * 0.15)])
    paint(ctx, "white", 3)
    ctx.set_line_width(s * 0.07)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    src(ctx, "white")
    for r in (0.2, 0.34):
        ctx.arc(cx + s * 0.08, cy, s * r, -0.8, 0.8)
        ctx.stroke()


@icon("arrow_right")
def _arrow_r(ctx, cx, cy, s):
    poly(ctx, [(cx - s * 0.4, cy - s * 0.15), (cx, cy - s * 0.15), (cx, cy - s * 0.38),
               (cx + s * 0.42, cy), (cx, cy + s * 0.38), (cx, cy + s * 0.15), (cx - s * 0.4, cy + s * 0.15)])
    paint(ctx, "white", 3)


@icon("arrow_left")
def _arrow_l(ctx, cx, cy, s):
    ctx.save()
    ctx.translate(2 * cx, 0)
    ctx.scale(-1, 1)
    _arrow_r(ctx, cx, cy, s)
    ctx.restore()


def slash(ctx, cx, cy, s):
    ctx.move_to(cx - s * 0.4, cy - s * 0.4)
    ctx.line_to(cx + s * 0.4, cy + s * 0.4)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(s * 0.16)
    src(ctx, INK)
    ctx.stroke_preserve()
    ctx.set_line_width(s * 0.08)
    src(ctx, "#ff5a5a")
    ctx.stroke()


def button(ctx, w, h, p):
    """A round (or rounded) glossy button with an icon or a label."""
    lw = 4
    fill = p.get("colour", "orange")
    if p.get("shape", "round") == "round":
        ellipse(ctx, w / 2, h / 2 + 2, w / 2 - lw, h / 2 - lw - 2)
        paint(ctx, shade(fill, 0.7), lw)
        ellipse(ctx, w / 2, h / 2 - 2, w / 2 - lw, h / 2 - lw - 2)
        paint(ctx, fill, lw)
    else:
        rrect(ctx, lw, lw + 4, w - 2 * lw, h - 2 * lw - 4, min(w, h) * 0.3)
        paint(ctx, shade(fill, 0.7), lw)
        rrect(ctx, lw, lw, w - 2 * lw, h - 2 * lw - 6, min(w, h) * 0.3)
        paint(ctx, fill, lw)
    gloss(ctx, 0, 0, w, h)
    s = min(w, h) * 0.8
    if p.get("icon"):
        ICONS[p["icon"]](ctx, w / 2, h / 2 - 2, s)
        if p.get("off"):
            slash(ctx, w / 2, h / 2 - 2, s)
    lx = w / 2
    if p.get("fruit"):
        # a key's fruit: a little round fruit with a leaf on its left half
        fx, fy, r = w * 0.3, h / 2 - 3, h * 0.22
        ellipse(ctx, fx, fy, r, r)
        paint(ctx, p["fruit"], 2.5)
        ellipse(ctx, fx + r * 0.5, fy - r * 1.05, r * 0.45, r * 0.22)
        paint(ctx, "green", 1.5)
        lx = w * 0.68
    if p.get("label"):
        text(ctx, p["label"], lx, h / 2 - 3, p.get("size", h * 0.42), p.get("ink", "white"),
             INK, 3, maxw=w * 0.8)


def board(ctx, w, h, p):
    """A rounded board or sign with an optional label."""
    lw = p.get("lw", 5)
    if p.get("posts"):
        for fx in (0.2, 0.8):
            ctx.rectangle(w * fx - 8, h * 0.5, 16, h * 0.5 - 2)
            paint(ctx, "wood", 3)
        bh = h * 0.6
    else:
        bh = h - 2 * lw
    corner = min(w, bh) * p.get("round", 0.25)
    rrect(ctx, lw, lw, w - 2 * lw, bh, corner)
    paint(ctx, p.get("colour", "cream"), lw)
    if p.get("inner"):
        rrect(ctx, lw * 3, lw * 3, w - 6 * lw, bh - 4 * lw, min(w, bh) * 0.2)
        paint(ctx, p["inner"], 2)
    if p.get("dots"):
        # little lights strung along the straight part of the top border, inside the frame band
        # (so none hangs over a rounded corner or reaches into the panel a label may sit on)
        x0, x1 = lw + corner * 0.8, w - lw - corner * 0.8
        n = max(2, int((x1 - x0) // 36) + 1)
        for i in range(n):
            ellipse(ctx, x0 + (x1 - x0) * i / (n - 1), lw * 2, lw * 0.8, lw * 0.8)
            src(ctx, ["#ffe14d", "#ff7aa8"][i % 2])
            ctx.fill()
    if p.get("label"):
        text(ctx, p["label"], w / 2, lw + bh / 2, p.get("size", bh * 0.45), p.get("ink", "white"),
             INK, max(3, bh * 0.05), maxw=w * 0.85)


def heart(ctx, cx, cy, s):
    ctx.move_to(cx, cy + s * 0.8)
    ctx.curve_to(cx - s * 1.4, cy - s * 0.2, cx - s * 0.5, cy - s * 1.1, cx, cy - s * 0.35)
    ctx.curve_to(cx + s * 0.5, cy - s * 1.1, cx + s * 1.4, cy - s * 0.2, cx, cy + s * 0.8)
    ctx.close_path()


def pointing_hand(ctx, w, h, p):
    """A cartoon hand whose fingertip is at the left middle edge (hint pictures are drawn
    50 points right of the point they mark)."""
    ctx.save()
    sk = p.get("colour", "skin")
    rrect(ctx, w * 0.45, h * 0.3, w * 0.5, h * 0.55, h * 0.2)
    paint(ctx, sk, 3)
    rrect(ctx, 3, h * 0.38, w * 0.6, h * 0.17, h * 0.085)
    paint(ctx, sk, 3)
    for i in range(3):
        rrect(ctx, w * 0.4, h * (0.55 + i * 0.11), w * 0.25, h * 0.11, h * 0.05)
        paint(ctx, sk, 2)
    rrect(ctx, w * 0.82, h * 0.28, w * 0.16, h * 0.6, 6)
    paint(ctx, "blue", 3)
    ctx.restore()


def arrow(ctx, w, h, p):
    """A fat arrow pointing down (rotation turns it, as the hints do)."""
    c = p.get("colour", "orange")
    poly(ctx, [(w * 0.3, 3), (w * 0.7, 3), (w * 0.7, h * 0.5), (w - 3, h * 0.5), (w / 2, h - 3),
               (3, h * 0.5), (w * 0.3, h * 0.5)])
    paint(ctx, c, 4)
    gloss(ctx, 0, 0, w, h * 0.6)


def grip_hand(ctx, w, h, p):
    """An arm that comes in from the right, its fist on the left end (it holds things). Lumi's
    pink sleeve with a white cuff: a plain band the colour of a customer's shirt read as a bar
    sticking out of him."""
    rrect(ctx, w * 0.25, h * 0.32, w * 0.8, h * 0.36, h * 0.15)
    paint(ctx, p.get("sleeve", "pink"), 3)
    rrect(ctx, w * 0.27, h * 0.3, w * 0.09, h * 0.4, h * 0.06)
    paint(ctx, "white", 3)
    # a small fist: at the floor's mop it stands in front of the customer's chin
    ellipse(ctx, w * 0.2, h * 0.5, w * 0.11, h * 0.22)
    paint(ctx, "skin", 3)
    for i in range(4):
        ellipse(ctx, w * 0.11, h * (0.36 + i * 0.095), w * 0.04, h * 0.055)
        paint(ctx, "skin", 2)
    ellipse(ctx, w * 0.23, h * 0.3, w * 0.05, h * 0.07)
    paint(ctx, "skin", 2)


def dot(ctx, w, h, p):
    g = cairo.RadialGradient(w / 2, h / 2, 0, w / 2, h / 2, w / 2)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(0.75, 1, 1, 1, 1)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    ellipse(ctx, w / 2, h / 2, w / 2, h / 2)
    ctx.set_source(g)
    ctx.fill()


def tick(ctx, w, h, p):
    ctx.move_to(w * 0.12, h * 0.55)
    ctx.line_to(w * 0.4, h * 0.85)
    ctx.line_to(w * 0.9, h * 0.15)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(h * 0.26)
    src(ctx, INK)
    ctx.stroke_preserve()
    ctx.set_line_width(h * 0.16)
    src(ctx, p.get("colour", "green"))
    ctx.stroke()


def shadow(ctx, w, h, p):
    alpha = p.get("alpha", 0.25)
    if p.get("cast") == "right":
        # Cast by something standing at the left edge: darkest there, gone at the right edge.
        # Soft at the top and bottom too, so it has no edges of its own.
        g = cairo.LinearGradient(0, 0, w, 0)
        g.add_color_stop_rgba(0, 0.1, 0.1, 0.2, alpha)
        g.add_color_stop_rgba(1, 0.1, 0.1, 0.2, 0)
        ends = cairo.LinearGradient(0, 0, 0, h)
        for at, a in ((0, 0), (0.15, 1), (0.85, 1), (1, 0)):
            ends.add_color_stop_rgba(at, 0, 0, 0, a)
        ctx.set_source(g)
        ctx.mask(ends)
        return
    ellipse(ctx, w / 2, h / 2, w / 2, h / 2)
    ctx.set_source_rgba(0.1, 0.1, 0.2, alpha)
    ctx.fill()


def glow(ctx, w, h, p):
    g = cairo.RadialGradient(w / 2, h / 2, 0, w / 2, h / 2, max(w, h) / 2)
    r, gg, b, _ = col(p.get("colour", "yellow"))
    g.add_color_stop_rgba(0, r, gg, b, 0.9)
    g.add_color_stop_rgba(1, r, gg, b, 0)
    ellipse(ctx, w / 2, h / 2, w / 2, h / 2)
    ctx.set_source(g)
    ctx.fill()
    if p.get("icon"):
        ICONS[p["icon"]](ctx, w / 2, h / 2, min(w, h) * 0.7)


def particle_dot(ctx, w, h, p):
    g = cairo.RadialGradient(w / 2, h / 2, 0, w / 2, h / 2, w / 2)
    g.add_color_stop_rgba(0, 1, 1, 1, 1)
    g.add_color_stop_rgba(0.4, 1, 1, 1, 0.8)
    g.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(g)
    ctx.fill()


def trolley(ctx, w, h, p):
    """A shopping trolley in side view: wire basket, handle on the left, two wheels."""
    part = p.get("part", "whole")
    c = p.get("colour", "#5aa0e6")
    lw = 4
    top, bot = h * 0.12, h * 0.68
    basket = [(w * 0.16, top), (w * 0.97, top), (w * 0.86, bot), (w * 0.28, bot)]
    if part in ("whole", "back"):
        poly(ctx, basket)
        paint(ctx, shade(c, 1.55) if part == "back" else (1, 1, 1, 0.25), lw)
        ctx.set_line_width(2.5)
        src(ctx, c)
        for i in range(1, 8):
            x = w * 0.16 + i * (w * 0.81) / 8
            ctx.move_to(x, top)
            ctx.line_to(x - (x - w * 0.57) * 0.15, bot)
        for j in range(1, 4):
            y = top + j * (bot - top) / 4
            ctx.move_to(w * (0.16 + 0.12 * j / 4), y)
            ctx.line_to(w * (0.97 - 0.11 * j / 4), y)
        ctx.stroke()
    if part in ("whole", "front"):
        if part == "front":
            poly(ctx, [(w * 0.16, top + (bot - top) * 0.45), (w * 0.93, top + (bot - top) * 0.45),
                       (w * 0.86, bot), (w * 0.28, bot)])
            paint(ctx, (1, 1, 1, 0.35), lw)
            for j in range(3):
                y = top + (bot - top) * (0.45 + j * 0.18)
                ctx.move_to(w * 0.2, y)
                ctx.line_to(w * 0.92, y)
            ctx.set_line_width(3)
            src(ctx, c)
            ctx.stroke()
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        # The handle and frame: a wide ink stroke, then the colour inside it.
        for width, colour in ((8, INK), (4, c)):
            ctx.set_line_width(width)
            src(ctx, colour)
            ctx.move_to(w * 0.04, h * 0.05)
            ctx.line_to(w * 0.16, top + 8)
            ctx.line_to(w * 0.28, bot)
            ctx.line_to(w * 0.9, bot)
            ctx.move_to(w * 0.3, bot)
            ctx.line_to(w * 0.3, h * 0.86)
            ctx.line_to(w * 0.86, h * 0.86)
            ctx.line_to(w * 0.86, bot)
            ctx.stroke()
        rrect(ctx, 2, h * 0.01, w * 0.1, h * 0.08, 6)
        paint(ctx, "red", 3)
        for fx in (0.32, 0.84):
            r = h * 0.065
            ellipse(ctx, w * fx, h - r - 2, r, r)
            paint(ctx, "dark", 3)
            ellipse(ctx, w * fx, h - r - 2, r * 0.4, r * 0.4)
            paint(ctx, "grey", 1)


def basket(ctx, w, h, p):
    c = p.get("colour", "red")
    part = p.get("part", "whole")
    poly(ctx, [(6, h * 0.3), (w - 6, h * 0.3), (w * 0.85, h - 4), (w * 0.15, h - 4)])
    paint(ctx, c if part != "back" else shade(c, 0.75), 4)
    if part != "back":
        for i in range(1, 6):
            x = w * 0.15 + i * w * 0.7 / 6
            rrect(ctx, x - 5, h * 0.45, 10, h * 0.35, 5)
            paint(ctx, shade(c, 0.7), 0)
    if part != "front":
        ctx.arc(w / 2, h * 0.32, w * 0.34, math.pi, 2 * math.pi)
        ctx.set_line_width(8)
        src(ctx, INK)
        ctx.stroke_preserve()
        ctx.set_line_width(4)
        src(ctx, shade(c, 0.8))
        ctx.stroke()


def shelf_unit(ctx, w, h, p):
    """Shop shelving with rows of small colourful goods."""
    rnd = random.Random(p.get("seed", 5))
    rrect(ctx, 3, 3, w - 6, h - 6, 10)
    paint(ctx, p.get("colour", "#f0d9b5"), 5)
    rows = p.get("rows", 3)
    inner_top = 20
    rowh = (h - inner_top - 20) / rows
    for r in range(rows):
        y = inner_top + r * rowh
        if p.get("goods", True):
            x = 18
            while x < w - 40:
                gw = rnd.uniform(22, 40)
                gh = rnd.uniform(0.45, 0.8) * rowh
                rrect(ctx, x, y + rowh - 10 - gh, gw, gh, 5)
                paint(ctx, rnd.choice(["red", "yellow", "blue", "green", "orange", "pink", "purple",
                                        "teal", "white"]), 2)
                x += gw + 4
        ctx.rectangle(8, y + rowh - 12, w - 16, 12)
        paint(ctx, p.get("edge", "orange"), 3)
    if p.get("label"):
        rrect(ctx, w * 0.25, 2, w * 0.5, 34, 10)
        paint(ctx, "teal", 3)
        text(ctx, p["label"], w / 2, 19, 22, "white", INK, 2, maxw=w * 0.45)


def shelf_edge(ctx, w, h, p):
    rrect(ctx, 2, 2, w - 4, h - 4, h * 0.3)
    paint(ctx, p.get("colour", "orange"), 3)
    ctx.rectangle(8, h * 0.3, w - 16, h * 0.15)
    src(ctx, (1, 1, 1, 0.5))
    ctx.fill()
    for x in range(40, int(w) - 30, 120):
        rrect(ctx, x, h * 0.5, 44, h * 0.38, 4)
        paint(ctx, "white", 1.5)


def table(ctx, w, h, p):
    """A table or counter seen from the front: a top and a front panel (optionally with legs)."""
    c = p.get("colour", "wood")
    top_h = h * p.get("top", 0.25)
    if p.get("legs"):
        for fx in (0.08, 0.86):
            ctx.rectangle(w * fx, top_h, w * 0.06, h - top_h - 2)
            paint(ctx, shade(c, 0.7), 3)
        rrect(ctx, 3, 3, w - 6, top_h, 10)
        paint(ctx, c, 4)
    else:
        rrect(ctx, 8, top_h * 0.6, w - 16, h - top_h * 0.6 - 3, 12)
        paint(ctx, shade(c, 0.85), 4)
        rrect(ctx, 3, 3, w - 6, top_h, 10)
        paint(ctx, c, 4)
        if p.get("panel"):
            rrect(ctx, w * 0.1, top_h + 14, w * 0.8, h - top_h - 30, 10)
            paint(ctx, p["panel"], 3)
    if p.get("cloth"):
        for i in range(int(w // 40)):
            ctx.rectangle(6 + i * 40, 3, 20, top_h * 0.6)
        src(ctx, p["cloth"], 0.6)
        ctx.fill()
    if p.get("label"):
        text(ctx, p["label"], w / 2, top_h + (h - top_h) / 2, min(36, (h - top_h) * 0.4), "white",
             INK, 3, maxw=w * 0.8)
    if p.get("items"):
        rnd = random.Random(p.get("seed", 2))
        for i in range(p["items"]):
            x = w * (0.12 + 0.76 * (i + 0.5) / p["items"])
            ellipse(ctx, x, top_h * 0.35, 16, 14)
            paint(ctx, rnd.choice(p.get("item_colours", ["yellow", "orange", "lime"])), 2)


def machine(ctx, w, h, p):
    """A friendly machine box: body, optional screen, optional buttons and a face."""
    c = p.get("colour", "#7ec8e3")
    rrect(ctx, 4, 4, w - 8, h - 8, min(w, h) * 0.12)
    paint(ctx, c, 5)
    gloss(ctx, 0, 0, w, h)
    sc = p.get("screen")
    if sc:
        x, y, sw, sh = [v * (w if i % 2 == 0 else h) for i, v in enumerate(sc)]
        rrect(ctx, x, y, sw, sh, 10)
        paint(ctx, p.get("screen_colour", "#d9ffcf"), 4)
    for b in p.get("buttons", []):
        x, y, r, bc = b
        ellipse(ctx, x * w, y * h, r, r)
        paint(ctx, bc, 3)
    if p.get("face"):
        fx, fy, fs = p["face"]
        face(ctx, fx * w, fy * h, fs)
    if p.get("label"):
        lx, ly = p.get("label_at", [0.5, 0.85])
        text(ctx, p["label"], lx * w, ly * h, p.get("size", 26), "white", INK, 3, maxw=w * 0.8)
    for part in p.get("extras", []):
        EXTRAS[part[0]](ctx, w, h, *part[1:])


def _spout(ctx, w, h, x, y):
    rrect(ctx, x * w - 18, y * h, 36, 40, 8)
    paint(ctx, "dark", 3)


def _pan(ctx, w, h, x, y, rw):
    ellipse(ctx, x * w, y * h, rw * w, 14)
    paint(ctx, "silver", 4)


def _window(ctx, w, h, x, y, ww, hh):
    rrect(ctx, x * w, y * h, ww * w, hh * h, 8)
    paint(ctx, "white", 3)


def _glass(ctx, w, h, x, y, ww, hh):
    rrect(ctx, x * w, y * h, ww * w, hh * h, 8)
    paint(ctx, (0.6, 0.9, 1.0, 0.7), 3)


def _display(ctx, w, h, x, y, ww, hh):
    rrect(ctx, x * w, y * h, ww * w, hh * h, 14)
    paint(ctx, "dark", 5)
    rrect(ctx, x * w + 10, y * h + 10, ww * w - 20, hh * h - 20, 8)
    paint(ctx, "#cfe9b0", 2)


def _stripes(ctx, w, h, y, hh, c):
    for x in range(0, int(w), 30):
        ctx.rectangle(x, y * h, 15, hh * h)
    src(ctx, c, 0.5)
    ctx.fill()


EXTRAS = {"spout": _spout, "pan": _pan, "window": _window, "glass": _glass,
          "display": _display, "stripes": _stripes}


def door(ctx, w, h, p):
    """A glass shop door with a frame."""
    rrect(ctx, 3, 3, w - 6, h - 6, 8)
    paint(ctx, p.get("frame", "#8a9bb0"), 5)
    rrect(ctx, 14, 14, w - 28, h - 28, 6)
    paint(ctx, (0.7, 0.9, 1.0, 0.65), 3)
    ctx.move_to(24, h * 0.2)
    ctx.line_to(w * 0.5, 24)
    ctx.move_to(24, h * 0.4)
    ctx.line_to(w * 0.7, 24)
    ctx.set_line_width(5)
    ctx.set_source_rgba(1, 1, 1, 0.6)
    ctx.stroke()
    if p.get("sign"):
        rrect(ctx, w * 0.15, h * 0.45, w * 0.7, h * 0.12, 6)
        paint(ctx, "red", 2)
        text(ctx, p["sign"], w / 2, h * 0.51, min(h * 0.07, w * 0.14), "white", None)


def sign_post(ctx, w, h, p):
    ctx.rectangle(w / 2 - 6, h * 0.55, 12, h * 0.45 - 2)
    paint(ctx, "dark", 3)
    rrect(ctx, 4, 4, w - 8, h * 0.58, 14)
    paint(ctx, p.get("colour", "blue"), 4)
    if p.get("icon"):
        ICONS[p["icon"]](ctx, w / 2, h * 0.3, min(w, h * 0.58) * 0.7)
    if p.get("label"):
        text(ctx, p["label"], w / 2, h * 0.3, min(h * 0.2, 28), "white", INK, 3, maxw=w * 0.8)


def puddle(ctx, w, h, p):
    rnd = random.Random(p.get("seed", 9))
    c = p.get("colour", "#7fc8f0")
    a = p.get("alpha", 0.8)
    n = 7
    pts = []
    for i in range(n):
        ang = i * 2 * math.pi / n
        rr = rnd.uniform(0.75, 1.0)
        pts.append((w / 2 + (w / 2 - 6) * rr * math.cos(ang), h / 2 + (h / 2 - 6) * rr * math.sin(ang)))
    ctx.move_to(*pts[0])
    for i in range(n):
        p0, p1 = pts[i], pts[(i + 1) % n]
        mid = ((p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2)
        ctx.curve_to(p0[0], p0[1], p0[0], p0[1], mid[0], mid[1])
    ctx.close_path()
    r, g, b, _ = col(c)
    ctx.set_source_rgba(r, g, b, a)
    ctx.fill_preserve()
    ctx.set_line_width(3)
    ctx.set_source_rgba(r * 0.7, g * 0.7, b * 0.7, a)
    ctx.stroke()
    if p.get("shine", True):
        ellipse(ctx, w * 0.38, h * 0.38, w * 0.12, h * 0.08)
        ctx.set_source_rgba(1, 1, 1, 0.6)
        ctx.fill()
    for _ in range(p.get("specks", 0)):
        ellipse(ctx, rnd.uniform(0.25, 0.75) * w, rnd.uniform(0.25, 0.75) * h, 5, 4)
        ctx.set_source_rgba(r * 0.6, g * 0.6, b * 0.6, 0.9)
        ctx.fill()


def wheel(ctx, w, h, p):
    r = min(w, h) / 2 - 3
    ellipse(ctx, w / 2, h / 2, r, r)
    paint(ctx, "#333a44", 4)
    ellipse(ctx, w / 2, h / 2, r * 0.55, r * 0.55)
    paint(ctx, p.get("hub", "silver"), 3)
    for i in range(5):
        a = i * 2 * math.pi / 5
        ellipse(ctx, w / 2 + r * 0.32 * math.cos(a), h / 2 + r * 0.32 * math.sin(a), r * 0.07, r * 0.07)
        paint(ctx, "dark", 1)


def wall_panel(ctx, w, h, p):
    rrect(ctx, 0, 0, w, h, 0)
    src(ctx, p.get("colour", "#d6c3a0"))
    ctx.fill()
    ctx.set_line_width(3)
    src(ctx, shade(p.get("colour", "#d6c3a0"), 0.85))
    for y in range(0, int(h), 40):
        off = 30 if (y // 40) % 2 else 0
        ctx.move_to(0, y)
        ctx.line_to(w, y)
        for x in range(off, int(w), 60):
            ctx.move_to(x, y)
            ctx.line_to(x, y + 40)
    ctx.stroke()
    if p.get("door"):
        rrect(ctx, w * 0.2, h * 0.35, w * 0.6, h * 0.55, 10)
        paint(ctx, "#8a6a4a", 5)
    if p.get("edge"):
        ctx.rectangle(0 if p["edge"] == "left" else w - 24, 0, 24, h)
        paint(ctx, shade(p.get("colour", "#d6c3a0"), 0.7), 0)


def rail(ctx, w, h, p):
    rrect(ctx, 3, h * 0.3, w - 6, h * 0.4, h * 0.2)
    paint(ctx, p.get("colour", "dark"), 3)
    for x in range(20, int(w) - 10, 80):
        ctx.rectangle(x, h * 0.6, 10, h * 0.4 - 3)
        paint(ctx, "grey", 2)


def coffee_machine(ctx, w, h, p):
    part = p.get("part", "body")
    if part == "body":
        rrect(ctx, 6, 6, w - 12, h - 12, 30)
        paint(ctx, "#e85d5d", 6)
        rrect(ctx, w * 0.2, h * 0.45, w * 0.6, h * 0.45, 20)
        paint(ctx, "#4a4f5a", 4)
        rrect(ctx, w * 0.15, h * 0.08, w * 0.7, h * 0.22, 16)
        paint(ctx, "#fff3d6", 4)
        text(ctx, "COFFEE", w / 2, h * 0.19, h * 0.08, "brown", None)
        face(ctx, w / 2, h * 0.36, w * 0.09)
    elif part == "front":
        rrect(ctx, w * 0.35, h * 0.48, w * 0.3, h * 0.1, 10)
        paint(ctx, "silver", 4)
        rrect(ctx, w * 0.45, h * 0.56, w * 0.1, h * 0.08, 4)
        paint(ctx, "dark", 3)
        rrect(ctx, w * 0.18, h * 0.9, w * 0.64, h * 0.06, 6)
        paint(ctx, "silver", 4)
    else:
        rrect(ctx, 4, h * 0.35, w * 0.75, h * 0.3, h * 0.15)
        paint(ctx, "dark", 3)
        ellipse(ctx, w * 0.8, h / 2, h * 0.4, h * 0.4)
        paint(ctx, "red", 4)


def glass_panel(ctx, w, h, p):
    rrect(ctx, 4, 4, w - 8, h - 8, 12)
    paint(ctx, (0.6, 0.85, 1.0, 0.5), 4)


# The recipes this file offers, by name.
RECIPES = (
    bg_sky, bg_room, bg_outdoor, bg_dim, shopfront, button, board, pointing_hand, arrow, grip_hand,
    dot, tick, shadow, glow, particle_dot, trolley, basket, shelf_unit, shelf_edge, table, machine,
    door, sign_post, puddle, wheel, wall_panel, rail, coffee_machine, glass_panel,
)
