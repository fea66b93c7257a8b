"""The shop floor's own props: the storeroom shutter, the staircase, the camera and the door
frames.
"""
import cairo
from .kit import INK, ellipse, paint, rrect, shade, src, text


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


# The recipes this file offers, by name.
RECIPES = (
    frame, steps, camera, shutter,
)
