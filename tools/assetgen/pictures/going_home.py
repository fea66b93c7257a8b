"""Going home: the escalator, its crank and lamps, the car and the waiting spots.
"""
import cairo
from .kit import INK, ellipse, gloss, paint, poly, rrect, shade, src
from .shared import ICONS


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


# The recipes this file offers, by name.
RECIPES = (
    lamp, car, escalator, crank, spot,
)
