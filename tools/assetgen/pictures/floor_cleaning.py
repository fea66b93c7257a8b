"""The floor cleaning: the mop and the cloth.
"""
from .kit import paint, rrect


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


# The recipes this file offers, by name.
RECIPES = (
    mop, cloth,
)
