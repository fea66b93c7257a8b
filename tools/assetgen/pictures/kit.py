"""The drawing kit every recipe uses: the palette and ink, shapes, text and faces.
"""
import math

import cairo

INK = (0.24, 0.16, 0.12)          # the outline colour of every drawing
FONT = "Liberation Sans"

PALETTE = {
    "red": "#e8484a", "orange": "#f59a2c", "yellow": "#fbd13b", "lime": "#9fd446",
    "green": "#4cb860", "teal": "#31b8b0", "sky": "#7fd0f4", "blue": "#3f8fe0",
    "navy": "#2f5aa8", "purple": "#9a62d6", "pink": "#f47fb0", "brown": "#9a6238",
    "wood": "#c98a4f", "cream": "#fff3d6", "white": "#ffffff", "grey": "#b9c2cc",
    "dark": "#4a4f5a", "black": "#2a2a2a", "skin": "#f6cda6", "gold": "#f4c430",
    "silver": "#d8dde3", "bronze": "#d08a4a", "wall": "#fde9c4", "floor": "#e8c99b",
    "mint": "#bfeccf", "peach": "#ffc9a6", "lilac": "#dccbf3",
}


def col(c, a=1.0):
    if isinstance(c, (list, tuple)):
        return tuple(c) if len(c) == 4 else (c[0], c[1], c[2], a)
    c = PALETTE.get(c, c)
    c = c.lstrip("#")
    return (int(c[0:2], 16) / 255.0, int(c[2:4], 16) / 255.0, int(c[4:6], 16) / 255.0, a)


def shade(c, f):
    r, g, b, a = col(c)
    if f < 1:
        return (r * f, g * f, b * f, a)
    f -= 1
    return (r + (1 - r) * f, g + (1 - g) * f, b + (1 - b) * f, a)


def src(ctx, c, a=None):
    r, g, b, al = col(c)
    ctx.set_source_rgba(r, g, b, al if a is None else a)


def rrect(ctx, x, y, w, h, r):
    r = max(0.0, min(r, w / 2.0, h / 2.0))
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def ellipse(ctx, cx, cy, rx, ry):
    ctx.save()
    ctx.translate(cx, cy)
    ctx.scale(max(rx, 0.01), max(ry, 0.01))
    ctx.new_sub_path()
    ctx.arc(0, 0, 1, 0, 2 * math.pi)
    ctx.restore()


def paint(ctx, fill, lw=3.0, ink=INK):
    """Fill the current path with `fill` and outline it with the ink line."""
    src(ctx, fill)
    if lw > 0:
        ctx.fill_preserve()
        ctx.set_line_width(lw)
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        src(ctx, ink)
        ctx.stroke()
    else:
        ctx.fill()


def gloss(ctx, x, y, w, h):
    """A soft white highlight in the upper left of a shape's box."""
    ellipse(ctx, x + w * 0.32, y + h * 0.28, w * 0.16, h * 0.09)
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.fill()


def poly(ctx, pts):
    ctx.move_to(*pts[0])
    for p in pts[1:]:
        ctx.line_to(*p)
    ctx.close_path()


def text(ctx, s, cx, cy, size, fill="white", outline=INK, lw=None, bold=True, maxw=None):
    ctx.select_font_face(FONT, cairo.FONT_SLANT_NORMAL,
                         cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL)
    ctx.set_font_size(size)
    ext = ctx.text_extents(s)
    if maxw and ext.width > maxw:
        size *= maxw / ext.width
        ctx.set_font_size(size)
        ext = ctx.text_extents(s)
    x = cx - ext.width / 2 - ext.x_bearing
    y = cy - ext.height / 2 - ext.y_bearing
    ctx.move_to(x, y)
    ctx.text_path(s)
    if outline is not None:
        ctx.set_line_width(lw if lw is not None else max(2.0, size * 0.12))
        ctx.set_line_join(cairo.LINE_JOIN_ROUND)
        src(ctx, outline)
        ctx.stroke_preserve()
    src(ctx, fill)
    ctx.fill()


def star(ctx, cx, cy, r, points=5, inner=0.45, rot=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        rr = r if i % 2 == 0 else r * inner
        a = rot + i * math.pi / points
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    poly(ctx, pts)


def vgrad(ctx, x, y, w, h, top, bottom):
    g = cairo.LinearGradient(0, y, 0, y + h)
    g.add_color_stop_rgba(0, *col(top))
    g.add_color_stop_rgba(1, *col(bottom))
    ctx.rectangle(x, y, w, h)
    ctx.set_source(g)
    ctx.fill()


def face(ctx, cx, cy, s, mood="happy"):
    """Two eyes and a mouth: the friendly face used on props (bins, vans, machines)."""
    for dx in (-1, 1):
        ellipse(ctx, cx + dx * s * 0.55, cy, s * 0.22, s * 0.28)
        paint(ctx, "white", 2)
        ellipse(ctx, cx + dx * s * 0.55 + s * 0.04, cy + s * 0.04, s * 0.11, s * 0.14)
        src(ctx, INK)
        ctx.fill()
    ctx.set_line_width(max(2, s * 0.1))
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    src(ctx, INK)
    if mood == "sad":
        ctx.arc_negative(cx, cy + s * 0.95, s * 0.35, -0.3, -math.pi + 0.3)
    else:
        ctx.arc(cx, cy + s * 0.35, s * 0.38, 0.3, math.pi - 0.3)
    ctx.stroke()
