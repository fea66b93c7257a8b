"""The title screen: the sky, the clouds, the town, the title letters, the balloons and the
Play sign.
"""
import math
import random

import cairo
from .kit import INK, ellipse, gloss, paint, poly, rrect, shade, src, star, text
from .shared import _play, cloud_shape, heart


def cloud(ctx, w, h, p):
    cloud_shape(ctx, w / 2, h * 0.55, w * 0.42, h * 0.38, shade("white", 1.0), 0)
    ctx.set_source_rgba(0.8, 0.9, 1, 0.6)
    ellipse(ctx, w * 0.5, h * 0.82, w * 0.36, h * 0.08)
    ctx.fill()


def iris(ctx, w, h, p):
    ctx.rectangle(0, 0, w, h)
    ctx.new_sub_path()
    ctx.arc_negative(w / 2, h / 2, p.get("hole", 40), 2 * math.pi, 0)
    ctx.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    src(ctx, p.get("colour", "black"))
    ctx.fill()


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


def particle_star(ctx, w, h, p):
    star(ctx, w / 2, h / 2, w * 0.48, 5, 0.45)
    src(ctx, "white")
    ctx.fill()


# The recipes this file offers, by name.
RECIPES = (
    cloud, iris, ground, building_half, play_sign, word, sparkles, balloon, particle_star,
)
