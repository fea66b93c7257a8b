"""The completion overlays: the backdrop, the rays and the snow's flakes.
"""
import math
import random

import cairo
from .kit import col, src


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


def particle_flake(ctx, w, h, p):
    ctx.set_line_width(w * 0.1)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    src(ctx, "white")
    for i in range(3):
        a = i * math.pi / 3
        ctx.move_to(w / 2 - w * 0.45 * math.cos(a), h / 2 - h * 0.45 * math.sin(a))
        ctx.line_to(w / 2 + w * 0.45 * math.cos(a), h / 2 + h * 0.45 * math.sin(a))
    ctx.stroke()


# The recipes this file offers, by name.
RECIPES = (
    backdrop, rays, particle_flake,
)
