"""The shell's own pictures: the splash, the pause popup's cross, the window icon and the
celebration's confetti.
"""
import cairo
from .kit import INK, ellipse, paint, rrect, src, text, vgrad
from .shared import bg_sky, shopfront, trolley


def splash(ctx, w, h, p):
    bg_sky(ctx, w, h, {})
    ctx.rectangle(0, h * 0.78, w, h * 0.22)
    src(ctx, "#8fd05a")
    ctx.fill()
    shopfront(ctx, w, h, {"box": [w * 0.22, h * 0.38, w * 0.56, h * 0.42], "label": ""})
    rrect(ctx, w * 0.12, h * 0.08, w * 0.76, 150, 40)
    paint(ctx, "#ff6f91", 8)
    text(ctx, p.get("title", "Lumi's Supermarket"), w / 2, h * 0.08 + 75, 84, "#fff8e1", INK, 10,
         maxw=w * 0.7)


def cross(ctx, w, h, p):
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for width, colour in ((h * 0.26, INK), (h * 0.16, "red")):
        ctx.move_to(w * 0.2, h * 0.2)
        ctx.line_to(w * 0.8, h * 0.8)
        ctx.move_to(w * 0.8, h * 0.2)
        ctx.line_to(w * 0.2, h * 0.8)
        ctx.set_line_width(width)
        src(ctx, colour)
        ctx.stroke()


def app_icon(ctx, w, h, p):
    """The game's icon: the shop's trolley with an apple in it, on a tile of the title's sky and
    grass. Drawn on a 256 canvas and scaled, so every size shows the same picture.
    "full_bleed": the sky and grass fill the whole square, with no corners or outline, and the
    picture shrinks into the middle circle, for home screens that cut their own shape out of it."""
    ctx.scale(w / 256.0, h / 256.0)
    if p.get("full_bleed"):
        vgrad(ctx, 0, 0, 256, 256, "#5fb8f0", "#cdefff")
        ellipse(ctx, 128, 270, 190, 80)
        paint(ctx, "green", 0)
        # The circle a home screen keeps is 80 % of the side: the picture's own margin stays inside.
        ctx.translate(128, 128)
        ctx.scale(0.78, 0.78)
        ctx.translate(-128, -128)
    else:
        rrect(ctx, 8, 8, 240, 240, 52)
        ctx.save()
        ctx.clip_preserve()
        vgrad(ctx, 8, 8, 240, 240, "#5fb8f0", "#cdefff")
        ellipse(ctx, 128, 262, 170, 70)
        paint(ctx, "green", 0)
        ctx.restore()
        rrect(ctx, 8, 8, 240, 240, 52)
        ctx.set_line_width(8)
        src(ctx, INK)
        ctx.stroke()
    ellipse(ctx, 196, 58, 24, 24)
    paint(ctx, "#ffe066", 0)
    ctx.save()
    ctx.translate(22, 70)
    ellipse(ctx, 120, 32, 34, 32)
    paint(ctx, "red", 4)
    ellipse(ctx, 132, -4, 14, 7)
    paint(ctx, "green", 3)
    trolley(ctx, 212, 164, {"colour": "#3f8fe0"})
    ctx.restore()


def particle_confetti(ctx, w, h, p):
    rrect(ctx, w * 0.1, h * 0.3, w * 0.8, h * 0.4, 3)
    src(ctx, "white")
    ctx.fill()


# The recipes this file offers, by name.
RECIPES = (
    splash, cross, app_icon, particle_confetti,
)
