"""The checkout and its cash drawer: the belt, the till, the bill, the drawer, the notes and
coins.
"""
from .kit import ellipse, gloss, paint, poly, rrect, shade, src, star, text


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


# The recipes this file offers, by name.
RECIPES = (
    belt, drawer, note, coin, register_top, bill, till,
)
