"""The chocolate bagging: the scoop and the plastic bag.
"""
import math

import cairo
from .kit import INK, ellipse, paint, poly, rrect, shade, src, text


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


# The recipes this file offers, by name.
RECIPES = (
    scoop, plastic_bag,
)
