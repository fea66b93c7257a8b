"""The storeroom: the crates, the truck's parts, the racks, the barrels, sacks and wall
fittings.
"""
import random
from .kit import INK, ellipse, paint, poly, rrect, shade, src, text


def crate(ctx, w, h, p):
    """A wooden box (optionally full of fruit) or a cardboard carton."""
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


# The recipes this file offers, by name.
RECIPES = (
    crate, truck_part, rack, side_frame, barrel, sacks, wall_lamp, wall_shelf,
)
