"""The coffee corner: the jug and its stream, the mug, the jars, the cookies, the dish, the
towel and the serving hand.
"""
import math
import random

import cairo
from .kit import INK, ellipse, paint, poly, rrect, src, text
from .shared import heart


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


def serving_hand(ctx, w, h, p):
    rrect(ctx, w * 0.3, h * 0.35, w * 0.72, h * 0.3, h * 0.12)
    paint(ctx, "white", 3)
    ellipse(ctx, w * 0.25, h * 0.5, w * 0.12, h * 0.22)
    paint(ctx, "skin", 3)
    rrect(ctx, w * 0.04, h * 0.35, w * 0.2, h * 0.12, h * 0.06)
    paint(ctx, "skin", 2)


# The recipes this file offers, by name.
RECIPES = (
    jug, stream, mug, coffee_top, swirl, jar, sugar, cookie, dish, towel, serving_hand,
)
