"""The trolley yard: the trolley handle, the tree, the street light and the bin.
"""
import random
from .kit import ellipse, face, paint, rrect, shade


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


def bin_prop(ctx, w, h, p):
    c = p.get("colour", "green")
    rrect(ctx, w * 0.12, h * 0.2, w * 0.76, h * 0.78, 12)
    paint(ctx, c, 4)
    rrect(ctx, w * 0.04, h * 0.08, w * 0.92, h * 0.16, 8)
    paint(ctx, shade(c, 0.8), 4)
    if p.get("face"):
        face(ctx, w / 2, h * 0.5, w * 0.25)


# The recipes this file offers, by name.
RECIPES = (
    handle, tree, street_light, bin_prop,
)
