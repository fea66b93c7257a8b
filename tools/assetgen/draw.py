"""Picture recipes drawn with Cairo.

Index: helpers (colours, shapes, text) - backgrounds - interface (buttons, boards, hints) -
props (furniture, machines, vehicles) - goods (products, fruit, sweets, money, garbage) - render().

Every recipe is `recipe(ctx, w, h, p)`: it draws into a w x h transparent canvas (y down, as
Cairo has it) using the parameters `p` from the manifest. Recipes never pick random values without
the fixed seed of the entry, so a manifest always gives the same pixels.
"""
import math
import random

import cairo

INK = (0.24, 0.16, 0.12)          # the outline colour of every drawing
FONT = "Liberation Sans"

PALETTE = {
    "red": "#e8484a", "orange": "#f59a2c", "yellow": "#fbd13b", "lime": "#9fd446",
    "green": "#4cb860", "teal": "#31b8b0", "sky": "#7fd0f4", "blue": "#3f8fe0",
    "navy": "#2f5aa8", "purple": "#9a62d6", "pink": "#f47fb0", "brown": "#9a6238",
    "wood": "#c98a4f", "cream": "#fff3d6", "white": "#ffffff", "grey": "#b9c2cc",
    "dark": "#4a4f5a", "black": "#2a2a2a", "skin": "#f6cda6", "gold": "#f4c430",
    "silver": "#d8dde3", "bronze": "#d08a4a", "wall": "#fde9c4", "floor": "#e8c99b",
    "mint": "#bfeccf", "peach": "#ffc9a6", "lilac": "#dccbf3",
}


def col(c, a=1.0):
    if isinstance(c, (list, tuple)):
        return tuple(c) if len(c) == 4 else (c[0], c[1], c[2], a)
    c = PALETTE.get(c, c)
    c = c.lstrip("#")
    return (int(c[0:2], 16) / 255.0, int(c[2:4], 16) / 255.0, int(c[4:6], 16) / 255.0, a)


def shade(c, f):
    r, g, b, a = col(c)
    if f < 1:
        return (r * f, g * f, b * f, a)
    f -= 1
    return (r + (1 - r) * f, g + (1 - g) * f, b + (1 - b) * f, a)


def src(ctx, c, a=None):
    r, g, b, al = col(c)
    ctx.set_source_rgba(r, g, b, al if a is None else a)


def rrect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(max(rx, 0.01), max(ry, 0.01))
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def paint(ctx, fill, lw=3.0, ink=INK):
    """Fill the current path with `fill` and outline it with the ink line."""
    src(ctx, fill)
    if lw > 0:
        ctx.fill_preserve()
        ctx.set_line_width(lw)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        src(ctx, ink)
        ctx.stroke()
    else:
        ctx.fill()


def gloss(ctx, x, y, w, h):
    """A soft white highlight in the upper left of a shape's box."""
    ellipse(ctx, x + w * 0.32, y + h * 0.28, w * 0.16, h * 0.09)
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.fill()


def poly(ctx, pts):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def text(ctx, s, cx, cy, size, fill="white", outline=INK, lw=None, bold=True, maxw=None):
    ctx.select_font_face(FONT, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    ext = ctx.text_extents(s)
    if maxw and ext.width > maxw:
        size *= maxw / ext.width
        ctx.set_font_size(size)
        ext = ctx.text_extents(s)
    x = cx - ext.width / 2 - ext.x_bearing
    y = cy - ext.height / 2 - ext.y_bearing
    ctx.move_to(x, y)
    ctx.text_path(s)
    if outline is not None:
        ctx.set_line_width(lw if lw is not None else max(2.0, size * 0.12))
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        src(ctx, outline)
        ctx.stroke_preserve()
    src(ctx, fill)
    ctx.fill()


def star(ctx, cx, cy, r, points=5, inner=0.45, rot=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        a = rot + i * math.pi / points
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    poly(ctx, pts)


def vgrad(ctx, x, y, w, h, top, bottom):
    g = cairo.LinearGradient(0, y, 0, y + h)
    g.add_color_stop_rgba(0, *col(top))
    g.add_color_stop_rgba(1, *col(bottom))
    ctx.rectangle(x, y, w, h)
    ctx.set_source(g)
    ctx.fill()


def face(ctx, cx, cy, s, mood="happy"):
    """Two eyes and a mouth: the friendly face used on props (bins, vans, machines)."""
    for dx in (-1, 1):
        ellipse(ctx, cx + dx * s * 0.55, cy, s * 0.22, s * 0.28)
        paint(ctx, "white", 2)
        ellipse(ctx, cx + dx * s * 0.55 + s * 0.04, cy + s * 0.04, s * 0.11, s * 0.14)
        src(ctx, INK)
        ctx.fill()
    ctx.set_line_width(max(2, s * 0.1))
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    src(ctx, INK)
    if mood == "sad":
        ctx.arc_negative(cx, cy + s * 0.95, s * 0.35, -0.3, -math.pi + 0.3)
    else:
        ctx.arc(cx, cy + s * 0.35, s * 0.38, 0.3, math.pi - 0.3)
    ctx.stroke()


# ----------------------------------------------------------------------------- backgrounds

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


def cloud(ctx, w, h, p):
    cloud_shape(ctx, w / 2, h * 0.55, w * 0.42, h * 0.38, shade("white", 1.0), 0)
    ctx.set_source_rgba(0.8, 0.9, 1, 0.6)
    ellipse(ctx, w * 0.5, h * 0.82, w * 0.36, h * 0.08)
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


def backdrop(ctx, w, h, p):
    """The celebration backdrop: warm radial light with confetti."""
    g = cairo.RadialGradient(w / 2, h * 0.45, 30, w / 2, h * 0.45, w * 0.7)
    g.add_color_stop_rgba(0, *col("#fff7c2"))
    g.add_color_stop_rgba(0.5, *col(p.get("mid", "#ffb86b")))
    g.add_color_stop_rgba(1, *col(p.get("edge", "#f06a8a")))
    ctx.rectangle(0, 0, w, h)
    ctx.set_source(g)
    ctx.fill()
    rnd = random.Random(p.get("seed", 7))
    cols = ["red", "yellow", "blue", "green", "pink", "purple", "white"]
    for _ in range(90):
        x, y = rnd.uniform(0, w), rnd.uniform(0, h)
        ctx.save()
        ctx.translate(x, y)
        ctx.rotate(rnd.uniform(0, math.pi))
        ctx.rectangle(-7, -4, 14, 8)
        src(ctx, rnd.choice(cols), 0.8)
        ctx.fill()
        ctx.restore()


def rays(ctx, w, h, p):
    cx, cy = w / 2, h / 2
    n = p.get("rays", 16)
    r = max(w, h) / 2
    for i in range(n):
        a0 = i * 2 * math.pi / n
        ctx.move_to(cx, cy)
        ctx.arc(cx, cy, r, a0, a0 + math.pi / n)
        ctx.close_path()
    g = cairo.RadialGradient(cx, cy, 10, cx, cy, r)
    g.add_color_stop_rgba(0, 1, 1, 0.85, 0.75)
    g.add_color_stop_rgba(1, 1, 1, 0.85, 0.0)
    ctx.set_source(g)
    ctx.fill()


def iris(ctx, w, h, p):
    ctx.rectangle(0, 0, w, h)
    ctx.new_sub_path()
    ctx.arc_negative(w / 2, h / 2, p.get("hole", 40), 2 * math.pi, 0)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    src(ctx, p.get("colour", "black"))
    ctx.fill()


def splash(ctx, w, h, p):
    bg_sky(ctx, w, h, {})
    ctx.rectangle(0, h * 0.78, w, h * 0.22)
    src(ctx, "#8fd05a")
    ctx.fill()
    shopfront(ctx, w, h, {"box": [w * 0.22, h * 0.38, w * 0.56, h * 0.42], "label": ""})
    rrect(ctx, w * 0.12, h * 0.08, w * 0.76, 150, 40)
    paint(ctx, "#ff6f91", 8)
    text(ctx, p.get("title", "Lumi's Supermarket"), w / 2, h * 0.08 + 75, 84, "#fff8e1", INK, 10,
         maxw=w * 0.7)


def ground(ctx, w, h, p):
    """Only the bottom strip of a full-window picture: pavement, grass and flowers."""
    top = h - p.get("height", 130)
    ctx.move_to(0, top + 20)
    for x in range(0, w + 60, 60):
        ctx.curve_to(x + 15, top - 10, x + 45, top - 10, x + 60, top + 20)
    ctx.line_to(w, h)
    ctx.line_to(0, h)
    ctx.close_path()
    paint(ctx, "#8fd05a", 4)
    ctx.rectangle(w * 0.3, top + 30, w * 0.4, h - top - 30)
    src(ctx, "#e9dcc2")
    ctx.fill()
    rnd = random.Random(3)
    for x in range(30, w, 70):
        if w * 0.28 < x < w * 0.72:
            continue
        y = top + rnd.uniform(30, 90)
        for k in range(5):
            a = k * 2 * math.pi / 5
            ellipse(ctx, x + 9 * math.cos(a), y + 9 * math.sin(a), 7, 7)
        src(ctx, rnd.choice(["#ff7aa8", "#ffe14d", "#ffffff", "#b98cff"]))
        ctx.fill()
        ellipse(ctx, x, y, 5, 5)
        src(ctx, "#f59a2c")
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


def building_half(ctx, w, h, p):
    """One half of the title building's upper storey and sign; the two halves meet in the middle."""
    side = p.get("side", "left")
    ctx.save()
    if side == "right":
        ctx.translate(w, 0)
        ctx.scale(-1, 1)
    half = w / 2
    rrect(ctx, 30, h * 0.25, half - 30 + 8, h * 0.6, 20)
    paint(ctx, p.get("colour", "#ffd3e0"), 6)
    for i in range(5):
        x0 = 30 + i * (half - 30) / 5
        poly(ctx, [(x0, h * 0.25), (x0 + (half - 30) / 5, h * 0.25),
                   (x0 + (half - 30) / 10, h * 0.05)])
        paint(ctx, ["red", "white"][i % 2], 3)
    for i in range(2):
        rrect(ctx, 70 + i * 120, h * 0.4, 90, 90, 45)
        paint(ctx, "#bfe7ff", 5)
    ctx.restore()


# ----------------------------------------------------------------------------- interface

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


def play_sign(ctx, w, h, p):
    """The title's Play button: a round sign on a post whose foot is the swing pivot."""
    px = w * 0.35
    rrect(ctx, px - 10, h * 0.45, 20, h * 0.55 - 4, 8)
    paint(ctx, "wood", 3)
    r = min(w, h * 0.55) * 0.46
    cx, cy = w * 0.5, r + 6
    ellipse(ctx, cx, cy + 5, r, r)
    paint(ctx, shade("green", 0.7), 5)
    ellipse(ctx, cx, cy, r, r)
    paint(ctx, "green", 5)
    gloss(ctx, cx - r, cy - r, 2 * r, 2 * r)
    _play(ctx, cx, cy - r * 0.2, r * 1.1)
    text(ctx, p.get("label", "PLAY"), cx, cy + r * 0.55, r * 0.38, "white", INK, 3)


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


def word(ctx, w, h, p):
    """A title word in big bubbly letters, placed in a band of the canvas."""
    band = p.get("band", [0, 1])
    cy = h * (band[0] + band[1]) / 2
    size = h * (band[1] - band[0]) * 0.8
    text(ctx, p["text"], w / 2 + 3, cy + 4, size, shade(p.get("colour", "red"), 0.6), None,
         maxw=w * 0.92)
    text(ctx, p["text"], w / 2, cy, size, p.get("colour", "red"), INK, size * 0.1, maxw=w * 0.92)


def sparkles(ctx, w, h, p):
    rnd = random.Random(p.get("seed", 1))
    kind = p.get("kind", "star")
    for _ in range(p.get("count", 10)):
        x = rnd.uniform(0.04, 0.96) * w
        y = rnd.choice([rnd.uniform(0.02, 0.2), rnd.uniform(0.8, 0.98)]) * h
        s = rnd.uniform(10, 20)
        if kind == "star":
            star(ctx, x, y, s)
            paint(ctx, rnd.choice(["yellow", "white", "pink"]), 2)
        elif kind == "heart":
            heart(ctx, x, y, s)
            paint(ctx, rnd.choice(["pink", "red"]), 2)
        else:
            ellipse(ctx, x, y, s * 0.5, s * 0.5)
            paint(ctx, rnd.choice(["sky", "lime", "orange"]), 2)


def heart(ctx, cx, cy, s):
    ctx.move_to(cx, cy + s * 0.8)
    ctx.curve_to(cx - s * 1.4, cy - s * 0.2, cx - s * 0.5, cy - s * 1.1, cx, cy - s * 0.35)
    ctx.curve_to(cx + s * 0.5, cy - s * 1.1, cx + s * 1.4, cy - s * 0.2, cx, cy + s * 0.8)
    ctx.close_path()


def balloon(ctx, w, h, p):
    r = w * 0.44
    cy = r + 4
    ctx.move_to(w / 2, cy + r)
    ctx.curve_to(w / 2 - 12, h * 0.78, w / 2 + 12, h * 0.88, w / 2, h - 2)
    ctx.set_line_width(2)
    src(ctx, INK)
    ctx.stroke()
    ellipse(ctx, w / 2, cy, r, r * 1.1)
    paint(ctx, p.get("colour", "red"), 3)
    poly(ctx, [(w / 2 - 7, cy + r * 1.1 + 8), (w / 2 + 7, cy + r * 1.1 + 8), (w / 2, cy + r * 1.1 - 2)])
    paint(ctx, p.get("colour", "red"), 2)
    gloss(ctx, w / 2 - r, cy - r, 2 * r, 2 * r)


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


def cross(ctx, w, h, p):
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for width, colour in ((h * 0.26, INK), (h * 0.16, "red")):
        ctx.move_to(w * 0.2, h * 0.2)
        ctx.line_to(w * 0.8, h * 0.8)
        ctx.move_to(w * 0.8, h * 0.2)
        ctx.line_to(w * 0.2, h * 0.8)
        ctx.set_line_width(width)
        src(ctx, colour)
        ctx.stroke()


def app_icon(ctx, w, h, p):
    """The game's icon: the shop's trolley with an apple in it, on a tile of the title's sky and
    grass. Drawn on a 256 canvas and scaled, so every size shows the same picture.
    "full_bleed": the sky and grass fill the whole square, with no corners or outline, and the
    picture shrinks into the middle circle, for home screens that cut their own shape out of it."""
    ctx.scale(w / 256.0, h / 256.0)
    if p.get("full_bleed"):
        vgrad(ctx, 0, 0, 256, 256, "#5fb8f0", "#cdefff")
        ellipse(ctx, 128, 270, 190, 80)
        paint(ctx, "green", 0)
        # The circle a home screen keeps is 80 % of the side: the picture's own margin stays inside.
        ctx.translate(128, 128)
        ctx.scale(0.78, 0.78)
        ctx.translate(-128, -128)
    else:
        rrect(ctx, 8, 8, 240, 240, 52)
        ctx.save()
        ctx.clip_preserve()
        vgrad(ctx, 8, 8, 240, 240, "#5fb8f0", "#cdefff")
        ellipse(ctx, 128, 262, 170, 70)
        paint(ctx, "green", 0)
        ctx.restore()
        rrect(ctx, 8, 8, 240, 240, 52)
        ctx.set_line_width(8)
        src(ctx, INK)
        ctx.stroke()
    ellipse(ctx, 196, 58, 24, 24)
    paint(ctx, "#ffe066", 0)
    ctx.save()
    ctx.translate(22, 70)
    ellipse(ctx, 120, 32, 34, 32)
    paint(ctx, "red", 4)
    ellipse(ctx, 132, -4, 14, 7)
    paint(ctx, "green", 3)
    trolley(ctx, 212, 164, {"colour": "#3f8fe0"})
    ctx.restore()


def ring(ctx, w, h, p):
    ellipse(ctx, w / 2, h / 2, w / 2 - 4, h / 2 - 4)
    paint(ctx, p.get("colour", "white"), 4)
    ellipse(ctx, w / 2, h / 2, w / 2 - 14, h / 2 - 14)
    paint(ctx, p.get("inner", "#fff8e6"), 2)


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


def particle_star(ctx, w, h, p):
    star(ctx, w / 2, h / 2, w * 0.48, 5, 0.45)
    src(ctx, "white")
    ctx.fill()


def particle_flake(ctx, w, h, p):
    ctx.set_line_width(w * 0.1)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    src(ctx, "white")
    for i in range(3):
        a = i * math.pi / 3
        ctx.move_to(w / 2 - w * 0.45 * math.cos(a), h / 2 - h * 0.45 * math.sin(a))
        ctx.line_to(w / 2 + w * 0.45 * math.cos(a), h / 2 + h * 0.45 * math.sin(a))
    ctx.stroke()


def particle_confetti(ctx, w, h, p):
    rrect(ctx, w * 0.1, h * 0.3, w * 0.8, h * 0.4, 3)
    src(ctx, "white")
    ctx.fill()


# ----------------------------------------------------------------------------- props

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
        ctx.set_line_width(8)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        src(ctx, INK)
        ctx.move_to(w * 0.04, h * 0.05)
        ctx.line_to(w * 0.16, top + 8)
        ctx.line_to(w * 0.28, bot)
        ctx.line_to(w * 0.9, bot)
        ctx.move_to(w * 0.3, bot)
        ctx.line_to(w * 0.3, h * 0.86)
        ctx.line_to(w * 0.86, h * 0.86)
        ctx.line_to(w * 0.86, bot)
        ctx.stroke()
        ctx.set_line_width(4)
        src(ctx, c)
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


def belt(ctx, w, h, p):
    rrect(ctx, 3, 3, w - 6, h - 6, h * 0.45)
    paint(ctx, "dark", 4)
    off = p.get("phase", 0) * 20
    ctx.save()
    rrect(ctx, 12, 10, w - 24, h - 20, h * 0.3)
    ctx.clip()
    src(ctx, "#6b7280")
    ctx.paint()
    for x in range(-60, int(w) + 60, 60):
        ctx.rectangle(x + off, 10, 24, h - 20)
    src(ctx, "#8b93a0")
    ctx.fill()
    ctx.restore()
    for fx in (0.04, 0.96):
        ellipse(ctx, w * fx, h / 2, h * 0.35, h * 0.35)
        paint(ctx, "grey", 3)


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


def frame(ctx, w, h, p):
    """A door frame (a thick border with a transparent middle) or a door step."""
    t = p.get("thickness", 30)
    rrect(ctx, 3, 3, w - 6, h - 6, 14)
    rrect(ctx, t, t, w - 2 * t, h - t + 10, 8)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    paint(ctx, p.get("colour", "#f0b85a"), 5)
    ctx.set_fill_rule(cairo.FILL_RULE_WINDING)
    if p.get("label"):
        text(ctx, p["label"], w / 2, t / 2 + 3, t * 0.6, "white", INK, 2, maxw=w * 0.8)


def handle(ctx, w, h, p):
    rrect(ctx, w * 0.2, 3, w * 0.6, h - 6, w * 0.3)
    paint(ctx, p.get("colour", "silver"), 3)


def tree(ctx, w, h, p):
    ctx.rectangle(w * 0.42, h * 0.55, w * 0.16, h * 0.45 - 3)
    paint(ctx, "brown", 4)
    for dx, dy, r in ((0.5, 0.3, 0.3), (0.3, 0.42, 0.22), (0.7, 0.42, 0.22), (0.5, 0.18, 0.2)):
        ellipse(ctx, w * dx, h * dy, w * r, h * r)
        paint(ctx, "green", 4)
    rnd = random.Random(4)
    for _ in range(8):
        ellipse(ctx, w * rnd.uniform(0.25, 0.75), h * rnd.uniform(0.15, 0.5), 7, 7)
        paint(ctx, "red", 2)


def street_light(ctx, w, h, p):
    ctx.rectangle(w / 2 - 7, h * 0.12, 14, h * 0.88 - 3)
    paint(ctx, "dark", 3)
    rrect(ctx, w * 0.15, 3, w * 0.7, h * 0.13, 12)
    paint(ctx, "dark", 3)
    ellipse(ctx, w / 2, h * 0.15, w * 0.25, h * 0.04)
    paint(ctx, "#fff3a0", 3)
    rrect(ctx, w / 2 - 20, h - 22, 40, 20, 5)
    paint(ctx, "dark", 3)


def lamp(ctx, w, h, p):
    """A hanging lamp; its pivot (the cord's top) is at the top middle."""
    ctx.move_to(w * 0.55, 0)
    ctx.line_to(w * 0.55, h * 0.5)
    ctx.set_line_width(4)
    src(ctx, INK)
    ctx.stroke()
    poly(ctx, [(w * 0.55 - w * 0.45, h * 0.85), (w * 0.55 - w * 0.15, h * 0.5),
               (w * 0.55 + w * 0.15, h * 0.5), (w * 0.55 + w * 0.43, h * 0.85)])
    paint(ctx, p.get("colour", "orange"), 4)
    ellipse(ctx, w * 0.55, h * 0.88, w * 0.18, h * 0.07)
    paint(ctx, "#fff3a0", 3)


def bin_prop(ctx, w, h, p):
    c = p.get("colour", "green")
    rrect(ctx, w * 0.12, h * 0.2, w * 0.76, h * 0.78, 12)
    paint(ctx, c, 4)
    rrect(ctx, w * 0.04, h * 0.08, w * 0.92, h * 0.16, 8)
    paint(ctx, shade(c, 0.8), 4)
    if p.get("face"):
        face(ctx, w / 2, h * 0.5, w * 0.25)


def sign_post(ctx, w, h, p):
    ctx.rectangle(w / 2 - 6, h * 0.55, 12, h * 0.45 - 2)
    paint(ctx, "dark", 3)
    rrect(ctx, 4, 4, w - 8, h * 0.58, 14)
    paint(ctx, p.get("colour", "blue"), 4)
    if p.get("icon"):
        ICONS[p["icon"]](ctx, w / 2, h * 0.3, min(w, h * 0.58) * 0.7)
    if p.get("label"):
        text(ctx, p["label"], w / 2, h * 0.3, min(h * 0.2, 28), "white", INK, 3, maxw=w * 0.8)


def steps(ctx, w, h, p):
    """Shop steps or an escalator entrance seen from the front."""
    n = p.get("count", 4)
    for i in range(n):
        y = h * (0.25 + 0.75 * i / n)
        rrect(ctx, w * (0.1 - 0.08 * i / n), y, w * (0.8 + 0.16 * i / n), h * 0.75 / n, 6)
        paint(ctx, p.get("colour", "#c9d2dc") if i % 2 == 0 else shade(p.get("colour", "#c9d2dc"), 0.9), 3)
    if p.get("arch"):
        rrect(ctx, 4, 4, w - 8, h * 0.25, 12)
        paint(ctx, "teal", 4)
        text(ctx, p["arch"], w / 2, h * 0.125, h * 0.12, "white", INK, 3, maxw=w * 0.8)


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


def camera(ctx, w, h, p):
    """A security camera; its wall bracket is at the bottom left (the picture's anchor)."""
    ctx.rectangle(4, h * 0.68, w * 0.15, h * 0.3)
    paint(ctx, "dark", 3)
    ctx.save()
    ctx.translate(w * 0.12, h * 0.62)
    ctx.rotate(-0.3)
    rrect(ctx, 0, -h * 0.4, w * 0.72, h * 0.42, 10)
    paint(ctx, "white", 3)
    ellipse(ctx, w * 0.7, -h * 0.19, h * 0.13, h * 0.13)
    paint(ctx, "dark", 3)
    ellipse(ctx, w * 0.1, -h * 0.3, 5, 5)
    paint(ctx, "red", 1)
    ctx.restore()


def shutter(ctx, w, h, p):
    rrect(ctx, 3, 3, w - 6, h - 6, 6)
    paint(ctx, "#b8c3cf", 4)
    ctx.set_line_width(3)
    src(ctx, shade("#b8c3cf", 0.7))
    for y in range(14, int(h) - 6, 14):
        ctx.move_to(8, y)
        ctx.line_to(w - 8, y)
    ctx.stroke()
    rrect(ctx, w * 0.4, h - 24, w * 0.2, 12, 6)
    paint(ctx, "dark", 2)


def crate(ctx, w, h, p):
    """A wooden box (optionally full of fruit) or a cardboard carton."""
    rnd = random.Random(p.get("seed", 3))
    fruit = p.get("fruit")
    if fruit:
        for i in range(6):
            x = w * (0.18 + 0.32 * (i % 3))
            y = h * (0.25 + 0.12 * (i // 3))
            ellipse(ctx, x, y, w * 0.16, w * 0.15)
            paint(ctx, fruit, 2)
    c = p.get("colour", "wood")
    rrect(ctx, 4, h * (0.3 if fruit else 0.06), w - 8, h * (0.66 if fruit else 0.9), 6)
    paint(ctx, c, 4)
    ctx.set_line_width(3)
    src(ctx, shade(c, 0.7))
    y0 = h * (0.3 if fruit else 0.06)
    for k in (1, 2):
        y = y0 + k * (h - 4 - y0) / 3
        ctx.move_to(8, y)
        ctx.line_to(w - 8, y)
    ctx.stroke()
    if p.get("tape"):
        ctx.rectangle(w * 0.43, y0, w * 0.14, h - 4 - y0)
        src(ctx, "#e8c27a")
        ctx.fill()
    if p.get("label"):
        text(ctx, p["label"], w / 2, y0 + (h - y0) * 0.55, h * 0.18, "white", INK, 2, maxw=w * 0.8)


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


def car(ctx, w, h, p):
    """A family car in side view facing left; the boot (where the bag goes) is on the right."""
    c = p.get("colour", "red")
    body = [(w * 0.02, h * 0.62), (w * 0.05, h * 0.42), (w * 0.2, h * 0.38), (w * 0.3, h * 0.1),
            (w * 0.78, h * 0.1), (w * 0.92, h * 0.36), (w * 0.99, h * 0.42), (w * 0.99, h * 0.7),
            (w * 0.02, h * 0.72)]
    poly(ctx, body)
    paint(ctx, c, 5)
    poly(ctx, [(w * 0.25, h * 0.38), (w * 0.33, h * 0.16), (w * 0.52, h * 0.16), (w * 0.52, h * 0.38)])
    paint(ctx, "#bfe7ff", 4)
    poly(ctx, [(w * 0.56, h * 0.38), (w * 0.56, h * 0.16), (w * 0.75, h * 0.16), (w * 0.86, h * 0.38)])
    paint(ctx, "#bfe7ff", 4)
    ellipse(ctx, w * 0.05, h * 0.5, 12, 10)
    paint(ctx, "#fff3a0", 3)
    rrect(ctx, w * 0.93, h * 0.45, 18, 30, 5)
    paint(ctx, "red", 3)
    gloss(ctx, w * 0.2, 0, w * 0.5, h * 0.6)


def truck_part(ctx, w, h, p):
    kind = p.get("kind")
    if kind == "box":
        rrect(ctx, 4, 4, w - 8, h - 8, 12)
        paint(ctx, "#ffffff", 5)
        rrect(ctx, 20, h * 0.3, w - 40, h * 0.4, 10)
        paint(ctx, "teal", 3)
        # parked, the truck's box starts 80 past the window's left edge and the door post stands
        # over it from 290 on: the name sits between the two
        text(ctx, p.get("label", "FRESH FOOD"), w * 0.44, h * 0.5, h * 0.14, "white", INK, 3, maxw=w * 0.43)
    elif kind == "cab":
        poly(ctx, [(4, h * 0.85), (4, h * 0.35), (w * 0.2, h * 0.05), (w * 0.75, h * 0.05),
                   (w * 0.75, h * 0.85)])
        paint(ctx, "red", 5)
        poly(ctx, [(w * 0.14, h * 0.38), (w * 0.27, h * 0.15), (w * 0.62, h * 0.15), (w * 0.62, h * 0.38)])
        paint(ctx, "#bfe7ff", 4)
        for fx in (0.3, 0.9):
            r = h * 0.17
            ellipse(ctx, w * fx, h - r - 2, r, r)
            paint(ctx, "#333a44", 4)
            ellipse(ctx, w * fx, h - r - 2, r * 0.45, r * 0.45)
            paint(ctx, "silver", 2)
        ctx.rectangle(w * 0.75, h * 0.55, w * 0.25 - 4, h * 0.15)
        paint(ctx, "dark", 3)
    elif kind == "ramp":
        poly(ctx, [(4, 6), (w * 0.3, 6), (w - 4, h - 6), (4, h - 6)])
        paint(ctx, "#c9d2dc", 4)
        ctx.set_line_width(3)
        src(ctx, "#9aa5b1")
        for i in range(1, 5):
            ctx.move_to(8, 6 + i * (h - 12) / 5)
            ctx.line_to(w * (0.3 + 0.7 * i / 5) - 8, 6 + i * (h - 12) / 5)
        ctx.stroke()
    else:
        rrect(ctx, 4, 4, w - 8, h - 8, 6)
        paint(ctx, "#c9d2dc", 3)


def rack(ctx, w, h, p):
    """A metal storeroom rack with shelves; optionally filled with cartons."""
    rnd = random.Random(p.get("seed", 8))
    c = p.get("colour", "#5b8fd9")
    for fx in (0.03, 0.93):
        ctx.rectangle(w * fx, 4, w * 0.04, h - 8)
        paint(ctx, c, 3)
    n = p.get("shelves", 3)
    for i in range(n):
        y = h * (0.3 + 0.7 * i / n) + (h * 0.7 / n) - 16
        if p.get("boxes"):
            x = w * 0.1
            while x < w * 0.85:
                bw = rnd.uniform(40, 70)
                bh = rnd.uniform(40, h * 0.7 / n - 24)
                rrect(ctx, x, y - bh, bw, bh, 4)
                paint(ctx, rnd.choice(["wood", "#e3b778", "#d4a35e"]), 2)
                x += bw + 8
        ctx.rectangle(w * 0.03, y, w * 0.94, 12)
        paint(ctx, shade(c, 1.2), 3)
    top = p.get("top_label")
    if top:
        rrect(ctx, w * 0.1, 4, w * 0.8, h * 0.12, 8)
        paint(ctx, "orange", 3)
        text(ctx, top, w / 2, 4 + h * 0.06, h * 0.07, "white", INK, 2, maxw=w * 0.7)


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


def side_frame(ctx, w, h, p):
    """The front edge of a doorway (only its pillar is drawn; the rest is transparent)."""
    rrect(ctx, w - 60, 0, 56, h, 10)
    paint(ctx, p.get("colour", "#a3896a"), 4)
    rrect(ctx, w - 70, h - 60, 76, 56, 8)
    paint(ctx, shade(p.get("colour", "#a3896a"), 0.8), 3)


def barrel(ctx, w, h, p):
    rrect(ctx, 4, 4, w - 8, h - 8, w * 0.3)
    paint(ctx, p.get("colour", "#c0733a"), 4)
    for fy in (0.25, 0.75):
        ctx.rectangle(6, h * fy - 5, w - 12, 10)
        paint(ctx, "dark", 2)


def sacks(ctx, w, h, p):
    for dx, dy, c in ((0.3, 0.65, "#e0c89a"), (0.7, 0.65, "#d6bb88"), (0.5, 0.35, "#ead6ae")):
        ellipse(ctx, w * dx, h * dy, w * 0.24, h * 0.3)
        paint(ctx, c, 4)
        text(ctx, p.get("label", "RICE"), w * dx, h * dy, h * 0.1, "brown", None)


def wall_lamp(ctx, w, h, p):
    rrect(ctx, w * 0.35, 4, w * 0.3, h * 0.3, 5)
    paint(ctx, "dark", 3)
    ellipse(ctx, w / 2, h * 0.6, w * 0.4, h * 0.3)
    paint(ctx, "#fff3a0", 4)


def wall_shelf(ctx, w, h, p):
    ctx.rectangle(4, h * 0.7, w - 8, 12)
    paint(ctx, "wood", 3)
    for i, c in enumerate(("red", "blue", "yellow")):
        rrect(ctx, 12 + i * (w - 24) / 3, h * 0.25, (w - 24) / 3 - 6, h * 0.45, 5)
        paint(ctx, c, 2)


def escalator(ctx, w, h, p):
    """The moving staircase. `line` is the riders' feet line in the picture (x0, y0, x1, y1,
    measured from the bottom left, y up); the body hangs below it, the glass side rises above."""
    part = p.get("part", "back")
    x0, y0, x1, y1 = p.get("line", [0, 0, w, h])

    def at(x, dy=0):
        y = y0 + (y1 - y0) * (x - x0) / float(x1 - x0) + dy
        return (x, h - y)

    if part == "back":
        poly(ctx, [at(-50, 0), at(w + 50, 0), at(w + 50, -150), at(-50, -150)])
        paint(ctx, "#7f93a8", 5)
        # the stair treads: a saw-tooth of steps along the feet line, with yellow edges
        step = 48
        for x in range(-48, int(w) + 48, step):
            xa, ya = at(x, 0)
            xb, yb = at(x + step, 0)
            poly(ctx, [(xa, ya), (xb, ya), (xb, yb), (xb, yb + 40), (xa, ya + 40)])
            paint(ctx, "#dfe6ee", 2.5)
            ctx.rectangle(xa, ya - 3, xb - xa, 5)
            src(ctx, "#fbd13b")
            ctx.fill()
    elif part == "front":
        poly(ctx, [at(-50, 8), at(w + 50, 8), at(w + 50, 130), at(-50, 130)])
        paint(ctx, (0.6, 0.85, 1.0, 0.2), 4)
        ctx.move_to(*at(-50, 130))
        ctx.line_to(*at(w + 50, 130))
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(16)
        src(ctx, INK)
        ctx.stroke_preserve()
        ctx.set_line_width(10)
        src(ctx, "#333a44")
        ctx.stroke()
        poly(ctx, [at(-50, -150), at(w + 50, -150), at(w + 50, -110), at(-50, -110)])
        paint(ctx, "#7f93a8", 4)
    elif part == "treads":
        n = p.get("treads", 4)
        for i in range(n):
            fx = (i + 0.5) / n
            cx, cy = w * fx, h * (1.15 - fx)
            rrect(ctx, cx - w * 0.2, cy - 9, w * 0.4, 18, 6)
            paint(ctx, "#dfe6ee" if i % 2 else "#cbd5df", 3)
            ctx.rectangle(cx - w * 0.18, cy - 7, w * 0.36, 3)
            src(ctx, "#fbd13b")
            ctx.fill()
    elif part == "post":
        rrect(ctx, w * 0.3, 4, w * 0.4, h - 8, w * 0.15)
        paint(ctx, p.get("colour", "#8fa3b8"), 4)
    elif part == "glass":
        poly(ctx, [(4, h * 0.4), (w - 4, 4), (w - 4, h * 0.6), (4, h - 4)])
        paint(ctx, (0.6, 0.85, 1.0, 0.18), 3)


def rail(ctx, w, h, p):
    rrect(ctx, 3, h * 0.3, w - 6, h * 0.4, h * 0.2)
    paint(ctx, p.get("colour", "dark"), 3)
    for x in range(20, int(w) - 10, 80):
        ctx.rectangle(x, h * 0.6, 10, h * 0.4 - 3)
        paint(ctx, "grey", 2)


def crank(ctx, w, h, p):
    ellipse(ctx, w / 2, h / 2, w * 0.42, h * 0.42)
    paint(ctx, "yellow", 5)
    rrect(ctx, w * 0.44, h * 0.06, w * 0.12, h * 0.46, 6)
    paint(ctx, "red", 3)
    ellipse(ctx, w / 2, h * 0.1, w * 0.11, h * 0.11)
    paint(ctx, "red", 3)
    ellipse(ctx, w / 2, h / 2, w * 0.1, h * 0.1)
    paint(ctx, "dark", 3)


def spot(ctx, w, h, p):
    ellipse(ctx, w / 2, h / 2, w / 2 - 4, h / 2 - 4)
    paint(ctx, p.get("colour", "#9fe3ff"), 4)
    ellipse(ctx, w / 2, h / 2, w / 2 - 22, h / 2 - 16)
    paint(ctx, shade(p.get("colour", "#9fe3ff"), 1.3), 2)
    if p.get("icon"):
        ICONS[p["icon"]](ctx, w / 2, h / 2, min(w, h) * 0.6)


def drawer(ctx, w, h, p):
    """The open till drawer: three tall note compartments and three coin rows."""
    rrect(ctx, 4, 4, w - 8, h - 8, 20)
    paint(ctx, "#6b7a8c", 6)
    rrect(ctx, 20, 20, w - 40, h - 40, 14)
    paint(ctx, "#d9e1ea", 4)
    for i, (x, y, cw, ch) in enumerate(p.get("notes", [])):
        rrect(ctx, x, y, cw, ch, 10)
        paint(ctx, ["#c8f0c8", "#c8e0ff", "#ffd6e8"][i % 3], 4)
    for i, (x, y, cw, ch) in enumerate(p.get("coins", [])):
        rrect(ctx, x, y, cw, ch, 12)
        paint(ctx, ["#ffe9a8", "#eef1f4", "#f2d0b0"][i % 3], 4)


def note(ctx, w, h, p):
    """A paper note standing upright; the hand-over rotates it to lie flat."""
    c = p.get("colour", "green")
    rrect(ctx, 3, 3, w - 6, h - 6, 8)
    paint(ctx, shade(c, 1.5), 3)
    rrect(ctx, 10, 10, w - 20, h - 20, 6)
    paint(ctx, shade(c, 1.2), 2)
    ellipse(ctx, w / 2, h / 2, w * 0.28, w * 0.28)
    paint(ctx, "white", 2)
    text(ctx, p.get("value", "5"), w / 2, h / 2, w * 0.32, c, None)
    for fy in (0.15, 0.85):
        text(ctx, p.get("value", "5"), w / 2, h * fy, w * 0.2, shade(c, 0.6), None)


def coin(ctx, w, h, p):
    c = p.get("colour", "gold")
    ellipse(ctx, w / 2, h / 2, w / 2 - 3, h / 2 - 3)
    paint(ctx, shade(c, 0.8), 3)
    ellipse(ctx, w / 2, h / 2, w / 2 - 10, h / 2 - 10)
    paint(ctx, c, 2)
    star(ctx, w / 2, h / 2, w * 0.22)
    paint(ctx, shade(c, 1.3), 1.5)
    gloss(ctx, 0, 0, w, h)


def register_top(ctx, w, h, p):
    rrect(ctx, 4, 4, w - 8, h - 8, 24)
    paint(ctx, "#8fa3b8", 6)
    rrect(ctx, 24, 20, w - 48, h * 0.55, 16)
    paint(ctx, "#b9c7d6", 3)
    rrect(ctx, 30, h * 0.7, w - 60, h * 0.2, 10)
    paint(ctx, "#6b7a8c", 3)


def bill(ctx, w, h, p):
    poly(ctx, [(4, 4), (w - 4, 4), (w - 4, h - 12), (w * 0.75, h - 4), (w * 0.5, h - 12),
               (w * 0.25, h - 4), (4, h - 12)])
    paint(ctx, "white", 3)
    ctx.set_line_width(3)
    src(ctx, "grey")
    for i in range(5):
        y = 20 + i * (h - 50) / 5
        ctx.move_to(14, y)
        ctx.line_to(w - (14 if i % 2 else 34), y)
    ctx.stroke()
    text(ctx, p.get("label", "THANK YOU"), w / 2, h - 28, w * 0.12, "red", None, maxw=w * 0.8)


def price_tag(ctx, w, h, p):
    rrect(ctx, 3, 3, w - 6, h - 6, 10)
    paint(ctx, "white", 3)
    for i in range(12):
        x = 10 + i * (w * 0.55 - 10) / 12
        ctx.rectangle(x, 10, 3 if i % 3 else 5, h - 20)
    src(ctx, INK)
    ctx.fill()
    text(ctx, p.get("label", "$2"), w * 0.78, h / 2, h * 0.38, "red", None)


def scoop(ctx, w, h, p):
    """The sweet scoop: handle up to the right (the anchor), bowl down to the left."""
    ctx.move_to(w * 0.5, h * 0.45)
    ctx.line_to(w * 0.95, h * 0.08)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(22)
    src(ctx, INK)
    ctx.stroke_preserve()
    ctx.set_line_width(16)
    src(ctx, "red")
    ctx.stroke()
    ctx.move_to(w * 0.05, h * 0.35)
    ctx.curve_to(w * 0.05, h * 1.05, w * 0.6, h * 1.05, w * 0.62, h * 0.4)
    ctx.close_path()
    paint(ctx, "silver", 5)
    ellipse(ctx, w * 0.335, h * 0.38, w * 0.29, h * 0.07)
    paint(ctx, shade("silver", 0.8), 3)


def plastic_bag(ctx, w, h, p):
    """The sweets bag. Its body spans the middle two thirds of the canvas width and from 4% to 80%
    of the height from the top: the rest is empty so the picture's centre and mouth stay where
    the bag's physics walls are."""
    part = p.get("part", "back")
    x0, x1 = w * 0.16, w * 0.84
    top, bot = h * 0.04, h * 0.8
    if part == "closed":
        draw_top = top + (bot - top) * 0.18
        draw_poly = [(x0 + 6, draw_top), (x1 - 6, draw_top), (x1, bot), (x0, bot)]
        poly(ctx, draw_poly)
        paint(ctx, (0.9, 0.95, 1.0, 0.95), 4)
        rrect(ctx, w * 0.42, top + 10, w * 0.16, draw_top - top - 6, 8)
        paint(ctx, "pink", 3)
        ctx.arc(w / 2, top + 12, w * 0.09, math.pi, 2 * math.pi)
        ctx.set_line_width(7)
        src(ctx, "pink")
        ctx.stroke()
        for i, c in enumerate(("red", "yellow", "purple", "green", "pink")):
            ellipse(ctx, x0 + 30 + i * (x1 - x0 - 60) / 4, bot - 30 - (i % 2) * 22, 16, 13)
            paint(ctx, c, 2)
        text(ctx, p.get("label", "SWEETS"), w / 2, (draw_top + bot) / 2, w * 0.1, "pink", INK, 2)
        return
    poly(ctx, [(x0, top), (x1, top), (x1 + 4, bot), (x0 - 4, bot)])
    if part == "back":
        paint(ctx, (0.85, 0.92, 1.0, 0.9), 4)
        ellipse(ctx, w / 2, top + 4, (x1 - x0) / 2, h * 0.03)
        paint(ctx, (0.6, 0.7, 0.85, 0.9), 3)
    else:
        ctx.set_source_rgba(1, 1, 1, 0.25)
        ctx.fill()
        ctx.move_to(x0, top)
        ctx.line_to(x1, top)
        ctx.set_line_width(6)
        src(ctx, INK)
        ctx.stroke()
        text(ctx, p.get("label", "SWEETS"), w / 2, (top + bot) * 0.62, w * 0.11, "pink", INK, 2)


def till(ctx, w, h, p):
    """The till's price display on a post; the display box is at `display` (fractions of the
    canvas), the post runs from under it to the bottom of the canvas."""
    x, y, dw, dh = p["display"]
    x, y, dw, dh = x * w, y * h, dw * w, dh * h
    rrect(ctx, x + dw / 2 - 14, y + dh - 4, 28, h - (y + dh) - 2, 8)
    paint(ctx, "#8fa3b8", 3)
    rrect(ctx, x, y, dw, dh, 16)
    paint(ctx, "#4a4f5a", 5)
    rrect(ctx, x + 12, y + 12, dw - 24, dh - 24, 10)
    # No currency sign: the five digits fill the whole window, and one drawn here sits under the
    # first digit.
    paint(ctx, "#d9ffcf", 3)


def mop(ctx, w, h, p):
    """The mop: a long handle with the head at the bottom (180 points below the centre). `head`:
    the part of the width the head spans."""
    x0, x1 = p.get("head", [0.08, 0.92])
    top = h * p.get("handle_top", 0.0) + 4
    ctx.rectangle(w / 2 - 7, top, 14, h - 56 - top)
    paint(ctx, "wood", 3)
    rrect(ctx, w * x0, h - 64, w * (x1 - x0), 28, 8)
    paint(ctx, "blue", 3)
    n = max(3, int(round((x1 - x0) * 10)))
    for i in range(n + 1):
        x = w * (x0 + 0.02) + i * w * (x1 - x0 - 0.04) / n
        rrect(ctx, x - 6, h - 44, 12, 40, 6)
        paint(ctx, "white", 2)


def cloth(ctx, w, h, p):
    """The dirt on the mop's strands. `span`: the part of the width they take."""
    x0, x1 = p.get("span", [0, 1])
    n = max(3, int(round((x1 - x0) * 8)))
    for i in range(n + 1):
        x = w * x0 + 6 + i * (w * (x1 - x0) - 12) / n
        rrect(ctx, x - 8, 4, 16, h - 8, 8)
        paint(ctx, "#8a6a4a", 1.5)


def jug(ctx, w, h, p):
    poly(ctx, [(w * 0.2, h * 0.1), (w * 0.85, h * 0.1), (w * 0.9, h * 0.97), (w * 0.12, h * 0.97)])
    paint(ctx, "white", 4)
    poly(ctx, [(w * 0.85, h * 0.1), (w * 0.99, h * 0.03), (w * 0.9, h * 0.2)])
    paint(ctx, "white", 3)
    ctx.arc(w * 0.14, h * 0.45, w * 0.15, math.pi / 2, 1.5 * math.pi)
    ctx.set_line_width(8)
    src(ctx, INK)
    ctx.stroke()
    rrect(ctx, w * 0.22, h * 0.45, w * 0.62, h * 0.25, 8)
    paint(ctx, "sky", 2)
    text(ctx, "MILK", w * 0.53, h * 0.575, w * 0.18, "white", INK, 2)


def stream(ctx, w, h, p):
    """A pouring stream; `frame` widens or curls it so the frames animate."""
    c = p.get("colour", "white")
    f = p.get("frame", 1)
    if p.get("curve"):
        ctx.move_to(w * 0.1, h * 0.05)
        ctx.curve_to(w * 0.6, h * 0.0, w * 0.75, h * 0.5, w * 0.7, h * 0.98)
        ctx.set_line_cap(cairo.LINE_CAP_ROUND)
        ctx.set_line_width(10 + 3 * f)
        src(ctx, INK)
        ctx.stroke_preserve()
        ctx.set_line_width(6 + 3 * f)
        src(ctx, c)
        ctx.stroke()
        for k in range(f):
            ellipse(ctx, w * (0.55 + 0.1 * k), h * (0.9 - 0.15 * k), 5, 5)
            paint(ctx, c, 1.5)
    else:
        length = h * (0.4 + 0.12 * f) if f <= 5 else h * 0.98
        ww = w * (0.25 + 0.05 * (f % 3))
        rrect(ctx, w / 2 - ww / 2, 2, ww, length - 2, ww / 2)
        paint(ctx, c, 2)


def mug(ctx, w, h, p):
    part = p.get("part", "outer")
    if part == "inner":
        ellipse(ctx, w * 0.45, h * 0.12, w * 0.4, h * 0.08)
        paint(ctx, "#8a5a3a", 2)
        rrect(ctx, w * 0.08, h * 0.12, w * 0.74, h * 0.84, 18)
        ctx.set_source_rgba(0.9, 0.85, 0.8, 0.6)
        ctx.fill()
        return
    ctx.arc(w * 0.84, h * 0.5, w * 0.16, -math.pi / 2, math.pi / 2)
    ctx.set_line_width(12)
    src(ctx, INK)
    ctx.stroke_preserve()
    ctx.set_line_width(7)
    src(ctx, p.get("colour", "white"))
    ctx.stroke()
    ctx.move_to(w * 0.06, h * 0.12)
    ctx.line_to(w * 0.08, h * 0.85)
    ctx.curve_to(w * 0.1, h * 0.99, w * 0.8, h * 0.99, w * 0.82, h * 0.85)
    ctx.line_to(w * 0.84, h * 0.12)
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.fill_preserve()
    ctx.set_line_width(4)
    src(ctx, INK)
    ctx.stroke()
    ellipse(ctx, w * 0.45, h * 0.12, w * 0.39, h * 0.07)
    ctx.set_line_width(4)
    src(ctx, INK)
    ctx.stroke()
    ctx.rectangle(w * 0.14, h * 0.3, w * 0.06, h * 0.45)
    ctx.set_source_rgba(1, 1, 1, 0.7)
    ctx.fill()


def coffee_top(ctx, w, h, p):
    ellipse(ctx, w / 2, h / 2, w / 2 - 2, h / 2 - 2)
    paint(ctx, "#7a4a2a", 2)
    ellipse(ctx, w / 2, h / 2, w * 0.3, h * 0.28)
    src(ctx, "#e8cfa8")
    ctx.fill()
    heart(ctx, w / 2, h / 2, h * 0.2)
    src(ctx, "#ffffff", 0.8)
    ctx.fill()


def swirl(ctx, w, h, p):
    f = p.get("frame", 1)
    ctx.save()
    ctx.translate(w / 2, h / 2)
    ctx.rotate(f * math.pi / 4)
    for k in range(3):
        ctx.arc(0, 0, (k + 1) * min(w, h) * 0.14, 0, math.pi * 1.2)
        ctx.set_line_width(4)
        src(ctx, "#e8cfa8")
        ctx.stroke()
    ctx.restore()
    rrect(ctx, w * 0.6, 0, 8, h * 0.8, 4)
    paint(ctx, "silver", 2)


def jar(ctx, w, h, p):
    rrect(ctx, w * 0.08, h * 0.2, w * 0.84, h * 0.77, 18)
    paint(ctx, (0.85, 0.95, 1.0, 0.8), 4)
    for i in range(p.get("cubes", 6)):
        x = w * (0.2 + 0.3 * (i % 3))
        y = h * (0.55 + 0.18 * (i // 3))
        rrect(ctx, x, y, w * 0.22, w * 0.22, 4)
        paint(ctx, "white", 2)
    rrect(ctx, w * 0.02, h * 0.06, w * 0.96, h * 0.16, 8)
    paint(ctx, p.get("lid", "red"), 4)
    if p.get("label"):
        text(ctx, p["label"], w / 2, h * 0.42, w * 0.2, "blue", None)


def sugar(ctx, w, h, p):
    rrect(ctx, 4, 4, w - 8, h - 8, 6)
    paint(ctx, "white", 3)
    rnd = random.Random(1)
    for _ in range(6):
        ellipse(ctx, rnd.uniform(10, w - 10), rnd.uniform(10, h - 10), 2, 2)
        src(ctx, "grey")
        ctx.fill()


def cookie(ctx, w, h, p):
    ellipse(ctx, w / 2, h / 2, w / 2 - 3, h / 2 - 3)
    paint(ctx, "#d99a52", 3)
    rnd = random.Random(p.get("seed", 2))
    for _ in range(6):
        ellipse(ctx, rnd.uniform(0.25, 0.75) * w, rnd.uniform(0.25, 0.75) * h, 5, 4)
        src(ctx, "#5a3218")
        ctx.fill()


def dish(ctx, w, h, p):
    ellipse(ctx, w / 2, h * 0.55, w / 2 - 4, h * 0.4)
    paint(ctx, "white", 4)
    ellipse(ctx, w / 2, h * 0.5, w * 0.36, h * 0.22)
    paint(ctx, "#eaf4ff", 2)


def towel(ctx, w, h, p):
    rrect(ctx, 4, 4, w - 8, h - 8, 10)
    paint(ctx, p.get("colour", "pink"), 4)
    for fx in (0.25, 0.5, 0.75):
        ctx.rectangle(w * fx - 4, 8, 8, h - 16)
        src(ctx, "white", 0.7)
        ctx.fill()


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


def serving_hand(ctx, w, h, p):
    rrect(ctx, w * 0.3, h * 0.35, w * 0.72, h * 0.3, h * 0.12)
    paint(ctx, "white", 3)
    ellipse(ctx, w * 0.25, h * 0.5, w * 0.12, h * 0.22)
    paint(ctx, "skin", 3)
    rrect(ctx, w * 0.04, h * 0.35, w * 0.2, h * 0.12, h * 0.06)
    paint(ctx, "skin", 2)


def glass_panel(ctx, w, h, p):
    rrect(ctx, 4, 4, w - 8, h - 8, 12)
    paint(ctx, (0.6, 0.85, 1.0, 0.5), 4)


# ----------------------------------------------------------------------------- goods

def product(ctx, w, h, p):
    """A shop good: the shape decides the drawing, the colours and the label make it recognisable."""
    shape = p["shape"]
    c = p.get("colour", "red")
    c2 = p.get("colour2", "white")
    GOODS[shape](ctx, w, h, c, c2, p)
    if p.get("label") and shape not in ("fruit",):
        lx, ly = p.get("label_at", [0.5, 0.6])
        text(ctx, p["label"], w * lx, h * ly, p.get("size", min(w * 0.3, h * 0.16)), "white", INK,
             2, maxw=w * 0.8)
    if p.get("sticker"):
        rrect(ctx, w * 0.05, h * 0.62, w * 0.5, h * 0.26, 6)
        paint(ctx, "white", 2)
        for i in range(7):
            ctx.rectangle(w * 0.09 + i * w * 0.055, h * 0.66, 2 if i % 2 else 4, h * 0.14)
        src(ctx, INK)
        ctx.fill()


GOODS = {}
good = registrar(GOODS)


@good("bottle")
def _bottle(ctx, w, h, c, c2, p):
    ctx.move_to(w * 0.38, h * 0.04)
    ctx.line_to(w * 0.62, h * 0.04)
    ctx.line_to(w * 0.62, h * 0.2)
    ctx.curve_to(w * 0.95, h * 0.28, w * 0.92, h * 0.35, w * 0.92, h * 0.42)
    ctx.line_to(w * 0.92, h * 0.92)
    ctx.curve_to(w * 0.92, h * 0.98, w * 0.08, h * 0.98, w * 0.08, h * 0.92)
    ctx.line_to(w * 0.08, h * 0.42)
    ctx.curve_to(w * 0.08, h * 0.35, w * 0.05, h * 0.28, w * 0.38, h * 0.2)
    ctx.close_path()
    paint(ctx, c, 3)
    rrect(ctx, w * 0.34, h * 0.01, w * 0.32, h * 0.08, 3)
    paint(ctx, c2, 2)
    rrect(ctx, w * 0.1, h * 0.5, w * 0.8, h * 0.24, 4)
    paint(ctx, c2, 2)
    gloss(ctx, 0, h * 0.3, w, h * 0.5)


@good("carton")
def _carton(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.1, h * 0.22), (w * 0.5, h * 0.04), (w * 0.9, h * 0.22), (w * 0.9, h * 0.97),
               (w * 0.1, h * 0.97)])
    paint(ctx, c, 3)
    rrect(ctx, w * 0.14, h * 0.45, w * 0.72, h * 0.3, 5)
    paint(ctx, c2, 2)


@good("box")
def _box(ctx, w, h, c, c2, p):
    rrect(ctx, 3, 3, w - 6, h - 6, 6)
    paint(ctx, c, 3)
    ellipse(ctx, w / 2, h * 0.38, w * 0.3, h * 0.16)
    paint(ctx, c2, 2)


@good("can")
def _can(ctx, w, h, c, c2, p):
    rrect(ctx, w * 0.08, h * 0.08, w * 0.84, h * 0.88, 8)
    paint(ctx, c, 3)
    ellipse(ctx, w / 2, h * 0.09, w * 0.42, h * 0.06)
    paint(ctx, "silver", 2)
    rrect(ctx, w * 0.08, h * 0.4, w * 0.84, h * 0.3, 2)
    paint(ctx, c2, 2)
    gloss(ctx, 0, h * 0.1, w, h * 0.5)


@good("jar")
def _jarg(ctx, w, h, c, c2, p):
    rrect(ctx, w * 0.1, h * 0.2, w * 0.8, h * 0.77, 10)
    paint(ctx, c, 3)
    rrect(ctx, w * 0.14, h * 0.06, w * 0.72, h * 0.16, 4)
    paint(ctx, c2, 3)
    rrect(ctx, w * 0.14, h * 0.45, w * 0.72, h * 0.3, 4)
    paint(ctx, "white", 2)


@good("tube")
def _tube(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.2, h * 0.05), (w * 0.8, h * 0.05), (w * 0.7, h * 0.85), (w * 0.3, h * 0.85)])
    paint(ctx, c, 3)
    rrect(ctx, w * 0.35, h * 0.85, w * 0.3, h * 0.12, 3)
    paint(ctx, c2, 2)


@good("fruit")
def _fruit(ctx, w, h, c, c2, p):
    n = p.get("count", 1)
    rnd = random.Random(p.get("seed", 1))
    if n == 1:
        ellipse(ctx, w / 2, h * 0.56, w * 0.44, h * 0.4)
        paint(ctx, c, 3)
        gloss(ctx, w * 0.06, h * 0.16, w * 0.88, h * 0.8)
    else:
        for i in range(n):
            ellipse(ctx, rnd.uniform(0.3, 0.7) * w, rnd.uniform(0.35, 0.78) * h, w * 0.18, w * 0.18)
            paint(ctx, c, 2)
    if p.get("stalk", True):
        ctx.move_to(w / 2, h * 0.2)
        ctx.line_to(w * 0.52, h * 0.06)
        ctx.set_line_width(4)
        src(ctx, "brown")
        ctx.stroke()
        ellipse(ctx, w * 0.64, h * 0.1, w * 0.12, h * 0.05)
        paint(ctx, "green", 2)
    if p.get("label"):
        rrect(ctx, w * 0.2, h * 0.5, w * 0.6, h * 0.2, 5)
        paint(ctx, "white", 2)
        text(ctx, p["label"], w / 2, h * 0.6, h * 0.13, "red", None, maxw=w * 0.55)


@good("watermelon")
def _watermelon(ctx, w, h, c, c2, p):
    ellipse(ctx, w / 2, h * 0.54, w * 0.46, h * 0.4)
    paint(ctx, "#3f9a4a", 3)
    ctx.save()
    ellipse(ctx, w / 2, h * 0.54, w * 0.46, h * 0.4)
    ctx.clip()
    for i in range(-3, 4):
        ctx.move_to(w / 2 + i * w * 0.13, h * 0.1)
        ctx.curve_to(w / 2 + i * w * 0.18, h * 0.4, w / 2 + i * w * 0.18, h * 0.7, w / 2 + i * w * 0.13, h)
    ctx.set_line_width(w * 0.05)
    src(ctx, "#1f6a2a")
    ctx.stroke()
    ctx.restore()
    gloss(ctx, w * 0.04, h * 0.14, w * 0.92, h * 0.8)


@good("melon")
def _melon(ctx, w, h, c, c2, p):
    ctx.move_to(w * 0.04, h * 0.25)
    ctx.curve_to(w * 0.1, h * 1.05, w * 0.9, h * 1.05, w * 0.96, h * 0.25)
    ctx.close_path()
    paint(ctx, "green", 3)
    ctx.move_to(w * 0.1, h * 0.28)
    ctx.curve_to(w * 0.15, h * 0.92, w * 0.85, h * 0.92, w * 0.9, h * 0.28)
    ctx.close_path()
    paint(ctx, c, 2)
    for i in range(6):
        ellipse(ctx, w * (0.25 + 0.1 * i), h * (0.45 + 0.08 * (i % 2)), 3, 5)
        src(ctx, INK)
        ctx.fill()


@good("banana")
def _banana(ctx, w, h, c, c2, p):
    for k in range(p.get("count", 3)):
        dy = k * h * 0.12
        ctx.move_to(w * 0.06, h * 0.2 + dy)
        ctx.curve_to(w * 0.2, h * 0.95 + dy * 0.3, w * 0.8, h * 0.95 + dy * 0.3, w * 0.96, h * 0.2 + dy)
        ctx.curve_to(w * 0.75, h * 0.6 + dy, w * 0.25, h * 0.6 + dy, w * 0.06, h * 0.2 + dy)
        ctx.close_path()
        paint(ctx, c, 3)


@good("carrot")
def _carrot(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.2, h * 0.25), (w * 0.8, h * 0.25), (w * 0.52, h * 0.98)])
    paint(ctx, c, 3)
    for dx in (-0.15, 0, 0.15):
        ellipse(ctx, w * (0.5 + dx), h * 0.14, w * 0.08, h * 0.12)
        paint(ctx, "green", 2)


@good("corn")
def _corn(ctx, w, h, c, c2, p):
    ellipse(ctx, w / 2, h * 0.5, w * 0.3, h * 0.44)
    paint(ctx, c, 3)
    for i in range(5):
        for j in range(3):
            ellipse(ctx, w * (0.38 + 0.12 * j), h * (0.2 + 0.13 * i), 3, 3)
            src(ctx, shade(c, 0.8))
            ctx.fill()
    poly(ctx, [(w * 0.15, h * 0.98), (w * 0.3, h * 0.3), (w * 0.5, h * 0.9)])
    paint(ctx, "green", 2)
    poly(ctx, [(w * 0.85, h * 0.98), (w * 0.7, h * 0.3), (w * 0.5, h * 0.9)])
    paint(ctx, "green", 2)


@good("cake")
def _cake(ctx, w, h, c, c2, p):
    rrect(ctx, w * 0.05, h * 0.35, w * 0.9, h * 0.6, 10)
    paint(ctx, c, 3)
    ctx.move_to(w * 0.05, h * 0.45)
    for i in range(6):
        ctx.curve_to(w * (0.05 + 0.15 * i + 0.05), h * 0.65, w * (0.05 + 0.15 * i + 0.1), h * 0.65,
                     w * (0.05 + 0.15 * (i + 1)), h * 0.45)
    ctx.line_to(w * 0.95, h * 0.35)
    ctx.line_to(w * 0.05, h * 0.35)
    ctx.close_path()
    paint(ctx, c2, 2)
    ellipse(ctx, w / 2, h * 0.25, w * 0.08, h * 0.1)
    paint(ctx, "red", 2)


@good("cupcake")
def _cupcake(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.12, h * 0.5), (w * 0.88, h * 0.5), (w * 0.75, h * 0.97), (w * 0.25, h * 0.97)])
    paint(ctx, c2, 3)
    ellipse(ctx, w / 2, h * 0.42, w * 0.44, h * 0.22)
    paint(ctx, c, 3)
    ellipse(ctx, w / 2, h * 0.18, w * 0.1, h * 0.08)
    paint(ctx, "red", 2)


@good("icecream")
def _icecream(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.18, h * 0.45), (w * 0.82, h * 0.45), (w * 0.5, h * 0.98)])
    paint(ctx, "#e3b778", 3)
    ellipse(ctx, w / 2, h * 0.32, w * 0.38, h * 0.2)
    paint(ctx, c, 3)
    ellipse(ctx, w / 2, h * 0.15, w * 0.26, h * 0.13)
    paint(ctx, c2, 3)


@good("tub")
def _tub(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.08, h * 0.2), (w * 0.92, h * 0.2), (w * 0.8, h * 0.97), (w * 0.2, h * 0.97)])
    paint(ctx, c, 3)
    rrect(ctx, w * 0.04, h * 0.08, w * 0.92, h * 0.14, 5)
    paint(ctx, c2, 3)


@good("fish")
def _fish(ctx, w, h, c, c2, p):
    ellipse(ctx, w * 0.45, h / 2, w * 0.38, h * 0.32)
    paint(ctx, c, 3)
    poly(ctx, [(w * 0.78, h / 2), (w * 0.98, h * 0.2), (w * 0.98, h * 0.8)])
    paint(ctx, c, 3)
    ellipse(ctx, w * 0.22, h * 0.42, 4, 4)
    src(ctx, INK)
    ctx.fill()


@good("cheese")
def _cheese(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.05, h * 0.95), (w * 0.05, h * 0.4), (w * 0.95, h * 0.15), (w * 0.95, h * 0.95)])
    paint(ctx, c, 3)
    for x, y in ((0.3, 0.6), (0.6, 0.75), (0.75, 0.45)):
        ellipse(ctx, w * x, h * y, w * 0.07, h * 0.07)
        paint(ctx, shade(c, 0.85), 1.5)


@good("berry")
def _berry(ctx, w, h, c, c2, p):
    ctx.move_to(w / 2, h * 0.97)
    ctx.curve_to(w * 0.02, h * 0.5, w * 0.1, h * 0.2, w / 2, h * 0.25)
    ctx.curve_to(w * 0.9, h * 0.2, w * 0.98, h * 0.5, w / 2, h * 0.97)
    ctx.close_path()
    paint(ctx, c, 3)
    for x, y in ((0.35, 0.45), (0.6, 0.5), (0.45, 0.7), (0.55, 0.35)):
        ellipse(ctx, w * x, h * y, 2.5, 3)
        src(ctx, "#ffe14d")
        ctx.fill()
    star(ctx, w / 2, h * 0.2, w * 0.22, 5, 0.4)
    paint(ctx, "green", 2)


@good("punnet")
def _punnet(ctx, w, h, c, c2, p):
    for i in range(5):
        ellipse(ctx, w * (0.2 + 0.15 * i), h * 0.35, w * 0.1, w * 0.1)
        paint(ctx, c, 2)
    rrect(ctx, w * 0.05, h * 0.4, w * 0.9, h * 0.55, 6)
    paint(ctx, c2, 3)


@good("brush")
def _brush(ctx, w, h, c, c2, p):
    rrect(ctx, w * 0.4, h * 0.3, w * 0.2, h * 0.67, w * 0.1)
    paint(ctx, c, 3)
    rrect(ctx, w * 0.3, h * 0.03, w * 0.4, h * 0.3, 5)
    paint(ctx, c2, 3)


@good("spool")
def _spool(ctx, w, h, c, c2, p):
    rrect(ctx, w * 0.15, h * 0.15, w * 0.7, h * 0.7, 8)
    paint(ctx, c, 3)
    for fy in (0.05, 0.85):
        rrect(ctx, w * 0.05, h * fy, w * 0.9, h * 0.12, 5)
        paint(ctx, "wood", 3)


@good("bag")
def _bagg(ctx, w, h, c, c2, p):
    ctx.arc(w / 2, h * 0.3, w * 0.22, math.pi, 2 * math.pi)
    ctx.set_line_width(6)
    src(ctx, INK)
    ctx.stroke()
    if p.get("full"):
        # a bag packed to the top: a loaf and carrot greens stand up out of it
        ctx.save()
        ctx.translate(w * 0.74, h * 0.2)
        ctx.rotate(0.35)
        rrect(ctx, -w * 0.07, -h * 0.2, w * 0.14, h * 0.34, w * 0.07)
        paint(ctx, "#e0a85c", 3)
        ctx.set_line_width(2)
        src(ctx, shade("#e0a85c", 0.7))
        for i in range(3):
            ctx.move_to(-w * 0.04, -h * (0.13 - i * 0.07))
            ctx.line_to(w * 0.04, -h * (0.1 - i * 0.07))
        ctx.stroke()
        ctx.restore()
        for a in (-0.5, 0, 0.5):
            ctx.save()
            ctx.translate(w * 0.22, h * 0.28)
            ctx.rotate(a)
            ellipse(ctx, 0, -h * 0.11, w * 0.04, h * 0.11)
            paint(ctx, "lime", 2)
            ctx.restore()
    poly(ctx, [(w * 0.1, h * 0.3), (w * 0.9, h * 0.3), (w * 0.95, h * 0.97), (w * 0.05, h * 0.97)])
    paint(ctx, c, 3)
    for i in range(p.get("fill", 0)):
        ellipse(ctx, w * (0.25 + 0.25 * (i % 3)), h * 0.28, w * 0.12, w * 0.12)
        paint(ctx, ["red", "yellow", "green"][i % 3], 2)


@good("pumpkin")
def _pumpkin(ctx, w, h, c, c2, p):
    for dx in (-0.22, 0.22, 0):
        ellipse(ctx, w * (0.5 + dx), h * 0.58, w * 0.28, h * 0.38)
        paint(ctx, c, 3)
    rrect(ctx, w * 0.45, h * 0.06, w * 0.1, h * 0.18, 3)
    paint(ctx, "green", 2)


@good("potato")
def _potato(ctx, w, h, c, c2, p):
    ellipse(ctx, w / 2, h / 2, w * 0.45, h * 0.38)
    paint(ctx, c, 3)
    for x, y in ((0.3, 0.4), (0.6, 0.55), (0.7, 0.35)):
        ellipse(ctx, w * x, h * y, 2.5, 2)
        src(ctx, shade(c, 0.6))
        ctx.fill()


@good("kiwi")
def _kiwi(ctx, w, h, c, c2, p):
    ellipse(ctx, w / 2, h / 2, w * 0.45, h * 0.45)
    paint(ctx, "#8a6a3a", 3)
    ellipse(ctx, w / 2, h / 2, w * 0.35, h * 0.35)
    paint(ctx, c, 2)
    ellipse(ctx, w / 2, h / 2, w * 0.1, h * 0.1)
    src(ctx, "#fffbe0")
    ctx.fill()
    for i in range(8):
        a = i * math.pi / 4
        ellipse(ctx, w / 2 + w * 0.2 * math.cos(a), h / 2 + h * 0.2 * math.sin(a), 2, 3)
        src(ctx, INK)
        ctx.fill()


@good("sweet")
def _sweet(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.02, h * 0.2), (w * 0.25, h * 0.5), (w * 0.02, h * 0.8)])
    paint(ctx, c2, 2)
    poly(ctx, [(w * 0.98, h * 0.2), (w * 0.75, h * 0.5), (w * 0.98, h * 0.8)])
    paint(ctx, c2, 2)
    ellipse(ctx, w / 2, h / 2, w * 0.3, h * 0.4)
    paint(ctx, c, 3)
    gloss(ctx, w * 0.2, h * 0.1, w * 0.6, h * 0.8)


@good("square")
def _square(ctx, w, h, c, c2, p):
    rrect(ctx, 4, 4, w - 8, h - 8, 8)
    paint(ctx, c, 3)
    rrect(ctx, w * 0.2, h * 0.2, w * 0.6, h * 0.6, 5)
    paint(ctx, c2, 2)


@good("round")
def _round(ctx, w, h, c, c2, p):
    ellipse(ctx, w / 2, h / 2, w / 2 - 3, h / 2 - 3)
    paint(ctx, c, 3)
    ctx.move_to(w * 0.25, h * 0.4)
    ctx.curve_to(w * 0.4, h * 0.3, w * 0.6, h * 0.5, w * 0.75, h * 0.4)
    ctx.set_line_width(4)
    src(ctx, c2)
    ctx.stroke()


@good("heart")
def _heartg(ctx, w, h, c, c2, p):
    heart(ctx, w / 2, h * 0.52, min(w, h) * 0.42)
    paint(ctx, c, 3)
    gloss(ctx, 0, 0, w, h)


@good("bar")
def _bar(ctx, w, h, c, c2, p):
    rrect(ctx, 3, 3, w - 6, h - 6, 6)
    paint(ctx, c, 3)
    for i in range(1, 4):
        ctx.move_to(w * i / 4, 6)
        ctx.line_to(w * i / 4, h - 6)
    ctx.set_line_width(2)
    src(ctx, shade(c, 0.7))
    ctx.stroke()
    rrect(ctx, w * 0.55, 3, w * 0.42, h - 6, 6)
    paint(ctx, c2, 3)


@good("star")
def _starg(ctx, w, h, c, c2, p):
    star(ctx, w / 2, h * 0.54, min(w, h) * 0.47)
    paint(ctx, c, 3)
    gloss(ctx, 0, 0, w, h)


@good("peel")
def _peel(ctx, w, h, c, c2, p):
    for a in (-0.7, 0, 0.7):
        ctx.save()
        ctx.translate(w / 2, h * 0.45)
        ctx.rotate(a)
        ellipse(ctx, 0, h * 0.22, w * 0.12, h * 0.3)
        paint(ctx, c, 3)
        ctx.restore()


@good("core")
def _core(ctx, w, h, c, c2, p):
    ctx.move_to(w * 0.3, h * 0.1)
    ctx.curve_to(w * 0.6, h * 0.3, w * 0.6, h * 0.7, w * 0.3, h * 0.9)
    ctx.line_to(w * 0.7, h * 0.9)
    ctx.curve_to(w * 0.4, h * 0.7, w * 0.4, h * 0.3, w * 0.7, h * 0.1)
    ctx.close_path()
    paint(ctx, "#fff3d6", 3)
    ellipse(ctx, w / 2, h * 0.1, w * 0.22, h * 0.08)
    paint(ctx, c, 3)
    ellipse(ctx, w / 2, h * 0.9, w * 0.22, h * 0.08)
    paint(ctx, c, 3)


@good("bone")
def _bone(ctx, w, h, c, c2, p):
    ctx.move_to(w * 0.1, h / 2)
    ctx.line_to(w * 0.8, h / 2)
    ctx.set_line_width(5)
    src(ctx, INK)
    ctx.stroke()
    for i in range(4):
        x = w * (0.25 + 0.14 * i)
        ctx.move_to(x, h * 0.25)
        ctx.line_to(x, h * 0.75)
    ctx.stroke()
    ellipse(ctx, w * 0.12, h / 2, w * 0.1, h * 0.14)
    paint(ctx, c, 3)
    poly(ctx, [(w * 0.8, h / 2), (w * 0.97, h * 0.25), (w * 0.97, h * 0.75)])
    paint(ctx, c, 3)


@good("paper")
def _paper(ctx, w, h, c, c2, p):
    rnd = random.Random(p.get("seed", 4))
    pts = []
    for i in range(10):
        a = i * 2 * math.pi / 10
        r = rnd.uniform(0.7, 1.0)
        pts.append((w / 2 + (w / 2 - 4) * r * math.cos(a), h / 2 + (h / 2 - 4) * r * math.sin(a)))
    poly(ctx, pts)
    paint(ctx, c, 3)
    ctx.set_line_width(2)
    src(ctx, shade(c, 0.75))
    for i in range(3):
        ctx.move_to(w * 0.25, h * (0.35 + 0.12 * i))
        ctx.line_to(w * 0.75, h * (0.4 + 0.12 * i))
    ctx.stroke()


@good("cup")
def _cupg(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.12, h * 0.15), (w * 0.88, h * 0.15), (w * 0.75, h * 0.97), (w * 0.25, h * 0.97)])
    paint(ctx, c, 3)
    ctx.rectangle(w * 0.2, h * 0.45, w * 0.6, h * 0.15)
    src(ctx, c2)
    ctx.fill()
    ctx.rectangle(w * 0.6, 2, 6, h * 0.25)
    paint(ctx, "red", 2)


def render(entry):
    """Draws one picture entry and returns the PNG surface."""
    w, h = entry["size"]
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surf)
    recipe = RECIPES[entry["recipe"]]
    params = entry.get("params", {})
    if params.get("flip"):
        ctx.translate(w, 0)
        ctx.scale(-1, 1)
    if params.get("inset"):
        # [left, top, right, bottom] pixels kept clear: the drawing shrinks evenly into the rest,
        # so a picture whose place is fixed near the window's edge still shows whole
        left, top, right, bottom = params["inset"]
        s = min((w - left - right) / w, (h - top - bottom) / h)
        ctx.translate(left, top)
        ctx.scale(s, s)
    recipe(ctx, w, h, params)
    surf.flush()
    return surf


RECIPES = {f.__name__: f for f in (
    bg_sky, cloud, bg_room, bg_outdoor, bg_dim, backdrop, rays, iris, splash, ground, shopfront,
    building_half, button, play_sign, board, word, sparkles, balloon, pointing_hand, arrow,
    grip_hand, dot, tick, cross, app_icon, ring, shadow, glow, particle_dot, particle_star, particle_flake,
    particle_confetti, trolley, basket, shelf_unit, shelf_edge, table, machine, belt, door, frame,
    handle, tree, street_light, lamp, bin_prop, sign_post, steps, puddle, camera, shutter, crate,
    wheel, car, truck_part, rack, wall_panel, side_frame, barrel, sacks, wall_lamp, wall_shelf,
    escalator, rail, crank, spot, drawer, note, coin, register_top, bill, price_tag, scoop,
    plastic_bag, mop, cloth, jug, stream, mug, coffee_top, swirl, jar, sugar, cookie, dish, towel,
    coffee_machine, serving_hand, glass_panel, product, till)}
