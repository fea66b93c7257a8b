"""The goods: every product, fruit, sweet, coin and piece of garbage, drawn by `product` from
the kind the manifest names.
"""
import math
import random
from .kit import INK, ellipse, gloss, paint, poly, rrect, shade, src, star, text
from .shared import heart, registrar


def product(ctx, w, h, p):
    """A shop good: the shape decides the drawing, the colours and the label make it recognisable."""
    shape = p["shape"]
    c = p.get("colour", "red")
    c2 = p.get("colour2", "white")
    GOODS[shape](ctx, w, h, c, c2, p)
    if p.get("label") and shape not in ("fruit",):
        lx, ly = p.get("label_at", [0.5, 0.6])
        text(ctx, p["label"], w * lx, h * ly, p.get("size", min(w * 0.3, h * 0.16)), "white", INK,
             2, maxw=w * 0.8)
    if p.get("sticker"):
        rrect(ctx, w * 0.05, h * 0.62, w * 0.5, h * 0.26, 6)
        paint(ctx, "white", 2)
        for i in range(7):
            ctx.rectangle(w * 0.09 + i * w * 0.055, h * 0.66, 2 if i % 2 else 4, h * 0.14)
        src(ctx, INK)
        ctx.fill()


GOODS = {}


good = registrar(GOODS)


@good("bottle")
def _bottle(ctx, w, h, c, c2, p):
    ctx.move_to(w * 0.38, h * 0.04)
    ctx.line_to(w * 0.62, h * 0.04)
    ctx.line_to(w * 0.62, h * 0.2)
    ctx.curve_to(w * 0.95, h * 0.28, w * 0.92, h * 0.35, w * 0.92, h * 0.42)
    ctx.line_to(w * 0.92, h * 0.92)
    ctx.curve_to(w * 0.92, h * 0.98, w * 0.08, h * 0.98, w * 0.08, h * 0.92)
    ctx.line_to(w * 0.08, h * 0.42)
    ctx.curve_to(w * 0.08, h * 0.35, w * 0.05, h * 0.28, w * 0.38, h * 0.2)
    ctx.close_path()
    paint(ctx, c, 3)
    rrect(ctx, w * 0.34, h * 0.01, w * 0.32, h * 0.08, 3)
    paint(ctx, c2, 2)
    rrect(ctx, w * 0.1, h * 0.5, w * 0.8, h * 0.24, 4)
    paint(ctx, c2, 2)
    gloss(ctx, 0, h * 0.3, w, h * 0.5)


@good("carton")
def _carton(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.1, h * 0.22), (w * 0.5, h * 0.04), (w * 0.9, h * 0.22), (w * 0.9, h * 0.97),
               (w * 0.1, h * 0.97)])
    paint(ctx, c, 3)
    rrect(ctx, w * 0.14, h * 0.45, w * 0.72, h * 0.3, 5)
    paint(ctx, c2, 2)


@good("box")
def _box(ctx, w, h, c, c2, p):
    rrect(ctx, 3, 3, w - 6, h - 6, 6)
    paint(ctx, c, 3)
    ellipse(ctx, w / 2, h * 0.38, w * 0.3, h * 0.16)
    paint(ctx, c2, 2)


@good("can")
def _can(ctx, w, h, c, c2, p):
    rrect(ctx, w * 0.08, h * 0.08, w * 0.84, h * 0.88, 8)
    paint(ctx, c, 3)
    ellipse(ctx, w / 2, h * 0.09, w * 0.42, h * 0.06)
    paint(ctx, "silver", 2)
    rrect(ctx, w * 0.08, h * 0.4, w * 0.84, h * 0.3, 2)
    paint(ctx, c2, 2)
    gloss(ctx, 0, h * 0.1, w, h * 0.5)


@good("jar")
def _jarg(ctx, w, h, c, c2, p):
    rrect(ctx, w * 0.1, h * 0.2, w * 0.8, h * 0.77, 10)
    paint(ctx, c, 3)
    rrect(ctx, w * 0.14, h * 0.06, w * 0.72, h * 0.16, 4)
    paint(ctx, c2, 3)
    rrect(ctx, w * 0.14, h * 0.45, w * 0.72, h * 0.3, 4)
    paint(ctx, "white", 2)


@good("tube")
def _tube(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.2, h * 0.05), (w * 0.8, h * 0.05), (w * 0.7, h * 0.85), (w * 0.3, h * 0.85)])
    paint(ctx, c, 3)
    rrect(ctx, w * 0.35, h * 0.85, w * 0.3, h * 0.12, 3)
    paint(ctx, c2, 2)


@good("fruit")
def _fruit(ctx, w, h, c, c2, p):
    n = p.get("count", 1)
    rnd = random.Random(p.get("seed", 1))
    if n == 1:
        ellipse(ctx, w / 2, h * 0.56, w * 0.44, h * 0.4)
        paint(ctx, c, 3)
        gloss(ctx, w * 0.06, h * 0.16, w * 0.88, h * 0.8)
    else:
        for i in range(n):
            ellipse(ctx, rnd.uniform(0.3, 0.7) * w, rnd.uniform(0.35, 0.78) * h, w * 0.18, w * 0.18)
            paint(ctx, c, 2)
    if p.get("stalk", True):
        ctx.move_to(w / 2, h * 0.2)
        ctx.line_to(w * 0.52, h * 0.06)
        ctx.set_line_width(4)
        src(ctx, "brown")
        ctx.stroke()
        ellipse(ctx, w * 0.64, h * 0.1, w * 0.12, h * 0.05)
        paint(ctx, "green", 2)
    if p.get("label"):
        rrect(ctx, w * 0.2, h * 0.5, w * 0.6, h * 0.2, 5)
        paint(ctx, "white", 2)
        text(ctx, p["label"], w / 2, h * 0.6, h * 0.13, "red", None, maxw=w * 0.55)


@good("watermelon")
def _watermelon(ctx, w, h, c, c2, p):
    ellipse(ctx, w / 2, h * 0.54, w * 0.46, h * 0.4)
    paint(ctx, "#3f9a4a", 3)
    ctx.save()
    ellipse(ctx, w / 2, h * 0.54, w * 0.46, h * 0.4)
    ctx.clip()
    for i in range(-3, 4):
        ctx.move_to(w / 2 + i * w * 0.13, h * 0.1)
        ctx.curve_to(w / 2 + i * w * 0.18, h * 0.4, w / 2 + i * w * 0.18, h * 0.7, w / 2 + i * w * 0.13, h)
    ctx.set_line_width(w * 0.05)
    src(ctx, "#1f6a2a")
    ctx.stroke()
    ctx.restore()
    gloss(ctx, w * 0.04, h * 0.14, w * 0.92, h * 0.8)


@good("melon")
def _melon(ctx, w, h, c, c2, p):
    ctx.move_to(w * 0.04, h * 0.25)
    ctx.curve_to(w * 0.1, h * 1.05, w * 0.9, h * 1.05, w * 0.96, h * 0.25)
    ctx.close_path()
    paint(ctx, "green", 3)
    ctx.move_to(w * 0.1, h * 0.28)
    ctx.curve_to(w * 0.15, h * 0.92, w * 0.85, h * 0.92, w * 0.9, h * 0.28)
    ctx.close_path()
    paint(ctx, c, 2)
    for i in range(6):
        ellipse(ctx, w * (0.25 + 0.1 * i), h * (0.45 + 0.08 * (i % 2)), 3, 5)
        src(ctx, INK)
        ctx.fill()


@good("banana")
def _banana(ctx, w, h, c, c2, p):
    for k in range(p.get("count", 3)):
        dy = k * h * 0.12
        ctx.move_to(w * 0.06, h * 0.2 + dy)
        ctx.curve_to(w * 0.2, h * 0.95 + dy * 0.3, w * 0.8, h * 0.95 + dy * 0.3, w * 0.96, h * 0.2 + dy)
        ctx.curve_to(w * 0.75, h * 0.6 + dy, w * 0.25, h * 0.6 + dy, w * 0.06, h * 0.2 + dy)
        ctx.close_path()
        paint(ctx, c, 3)


@good("carrot")
def _carrot(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.2, h * 0.25), (w * 0.8, h * 0.25), (w * 0.52, h * 0.98)])
    paint(ctx, c, 3)
    for dx in (-0.15, 0, 0.15):
        ellipse(ctx, w * (0.5 + dx), h * 0.14, w * 0.08, h * 0.12)
        paint(ctx, "green", 2)


@good("corn")
def _corn(ctx, w, h, c, c2, p):
    ellipse(ctx, w / 2, h * 0.5, w * 0.3, h * 0.44)
    paint(ctx, c, 3)
    for i in range(5):
        for j in range(3):
            ellipse(ctx, w * (0.38 + 0.12 * j), h * (0.2 + 0.13 * i), 3, 3)
            src(ctx, shade(c, 0.8))
            ctx.fill()
    poly(ctx, [(w * 0.15, h * 0.98), (w * 0.3, h * 0.3), (w * 0.5, h * 0.9)])
    paint(ctx, "green", 2)
    poly(ctx, [(w * 0.85, h * 0.98), (w * 0.7, h * 0.3), (w * 0.5, h * 0.9)])
    paint(ctx, "green", 2)


@good("cake")
def _cake(ctx, w, h, c, c2, p):
    rrect(ctx, w * 0.05, h * 0.35, w * 0.9, h * 0.6, 10)
    paint(ctx, c, 3)
    ctx.move_to(w * 0.05, h * 0.45)
    for i in range(6):
        ctx.curve_to(w * (0.05 + 0.15 * i + 0.05), h * 0.65, w * (0.05 + 0.15 * i + 0.1), h * 0.65,
                     w * (0.05 + 0.15 * (i + 1)), h * 0.45)
    ctx.line_to(w * 0.95, h * 0.35)
    ctx.line_to(w * 0.05, h * 0.35)
    ctx.close_path()
    paint(ctx, c2, 2)
    ellipse(ctx, w / 2, h * 0.25, w * 0.08, h * 0.1)
    paint(ctx, "red", 2)


@good("cupcake")
def _cupcake(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.12, h * 0.5), (w * 0.88, h * 0.5), (w * 0.75, h * 0.97), (w * 0.25, h * 0.97)])
    paint(ctx, c2, 3)
    ellipse(ctx, w / 2, h * 0.42, w * 0.44, h * 0.22)
    paint(ctx, c, 3)
    ellipse(ctx, w / 2, h * 0.18, w * 0.1, h * 0.08)
    paint(ctx, "red", 2)


@good("icecream")
def _icecream(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.18, h * 0.45), (w * 0.82, h * 0.45), (w * 0.5, h * 0.98)])
    paint(ctx, "#e3b778", 3)
    ellipse(ctx, w / 2, h * 0.32, w * 0.38, h * 0.2)
    paint(ctx, c, 3)
    ellipse(ctx, w / 2, h * 0.15, w * 0.26, h * 0.13)
    paint(ctx, c2, 3)


@good("tub")
def _tub(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.08, h * 0.2), (w * 0.92, h * 0.2), (w * 0.8, h * 0.97), (w * 0.2, h * 0.97)])
    paint(ctx, c, 3)
    rrect(ctx, w * 0.04, h * 0.08, w * 0.92, h * 0.14, 5)
    paint(ctx, c2, 3)


@good("fish")
def _fish(ctx, w, h, c, c2, p):
    ellipse(ctx, w * 0.45, h / 2, w * 0.38, h * 0.32)
    paint(ctx, c, 3)
    poly(ctx, [(w * 0.78, h / 2), (w * 0.98, h * 0.2), (w * 0.98, h * 0.8)])
    paint(ctx, c, 3)
    ellipse(ctx, w * 0.22, h * 0.42, 4, 4)
    src(ctx, INK)
    ctx.fill()


@good("cheese")
def _cheese(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.05, h * 0.95), (w * 0.05, h * 0.4), (w * 0.95, h * 0.15), (w * 0.95, h * 0.95)])
    paint(ctx, c, 3)
    for x, y in ((0.3, 0.6), (0.6, 0.75), (0.75, 0.45)):
        ellipse(ctx, w * x, h * y, w * 0.07, h * 0.07)
        paint(ctx, shade(c, 0.85), 1.5)


@good("berry")
def _berry(ctx, w, h, c, c2, p):
    ctx.move_to(w / 2, h * 0.97)
    ctx.curve_to(w * 0.02, h * 0.5, w * 0.1, h * 0.2, w / 2, h * 0.25)
    ctx.curve_to(w * 0.9, h * 0.2, w * 0.98, h * 0.5, w / 2, h * 0.97)
    ctx.close_path()
    paint(ctx, c, 3)
    for x, y in ((0.35, 0.45), (0.6, 0.5), (0.45, 0.7), (0.55, 0.35)):
        ellipse(ctx, w * x, h * y, 2.5, 3)
        src(ctx, "#ffe14d")
        ctx.fill()
    star(ctx, w / 2, h * 0.2, w * 0.22, 5, 0.4)
    paint(ctx, "green", 2)


@good("punnet")
def _punnet(ctx, w, h, c, c2, p):
    for i in range(5):
        ellipse(ctx, w * (0.2 + 0.15 * i), h * 0.35, w * 0.1, w * 0.1)
        paint(ctx, c, 2)
    rrect(ctx, w * 0.05, h * 0.4, w * 0.9, h * 0.55, 6)
    paint(ctx, c2, 3)


@good("brush")
def _brush(ctx, w, h, c, c2, p):
    rrect(ctx, w * 0.4, h * 0.3, w * 0.2, h * 0.67, w * 0.1)
    paint(ctx, c, 3)
    rrect(ctx, w * 0.3, h * 0.03, w * 0.4, h * 0.3, 5)
    paint(ctx, c2, 3)


@good("spool")
def _spool(ctx, w, h, c, c2, p):
    rrect(ctx, w * 0.15, h * 0.15, w * 0.7, h * 0.7, 8)
    paint(ctx, c, 3)
    for fy in (0.05, 0.85):
        rrect(ctx, w * 0.05, h * fy, w * 0.9, h * 0.12, 5)
        paint(ctx, "wood", 3)


@good("bag")
def _bagg(ctx, w, h, c, c2, p):
    ctx.arc(w / 2, h * 0.3, w * 0.22, math.pi, 2 * math.pi)
    ctx.set_line_width(6)
    src(ctx, INK)
    ctx.stroke()
    if p.get("full"):
        # a bag packed to the top: a loaf and carrot greens stand up out of it
        ctx.save()
        ctx.translate(w * 0.74, h * 0.2)
        ctx.rotate(0.35)
        rrect(ctx, -w * 0.07, -h * 0.2, w * 0.14, h * 0.34, w * 0.07)
        paint(ctx, "#e0a85c", 3)
        ctx.set_line_width(2)
        src(ctx, shade("#e0a85c", 0.7))
        for i in range(3):
            ctx.move_to(-w * 0.04, -h * (0.13 - i * 0.07))
            ctx.line_to(w * 0.04, -h * (0.1 - i * 0.07))
        ctx.stroke()
        ctx.restore()
        for a in (-0.5, 0, 0.5):
            ctx.save()
            ctx.translate(w * 0.22, h * 0.28)
            ctx.rotate(a)
            ellipse(ctx, 0, -h * 0.11, w * 0.04, h * 0.11)
            paint(ctx, "lime", 2)
            ctx.restore()
    poly(ctx, [(w * 0.1, h * 0.3), (w * 0.9, h * 0.3), (w * 0.95, h * 0.97), (w * 0.05, h * 0.97)])
    paint(ctx, c, 3)
    for i in range(p.get("fill", 0)):
        ellipse(ctx, w * (0.25 + 0.25 * (i % 3)), h * 0.28, w * 0.12, w * 0.12)
        paint(ctx, ["red", "yellow", "green"][i % 3], 2)


@good("pumpkin")
def _pumpkin(ctx, w, h, c, c2, p):
    for dx in (-0.22, 0.22, 0):
        ellipse(ctx, w * (0.5 + dx), h * 0.58, w * 0.28, h * 0.38)
        paint(ctx, c, 3)
    rrect(ctx, w * 0.45, h * 0.06, w * 0.1, h * 0.18, 3)
    paint(ctx, "green", 2)


@good("potato")
def _potato(ctx, w, h, c, c2, p):
    ellipse(ctx, w / 2, h / 2, w * 0.45, h * 0.38)
    paint(ctx, c, 3)
    for x, y in ((0.3, 0.4), (0.6, 0.55), (0.7, 0.35)):
        ellipse(ctx, w * x, h * y, 2.5, 2)
        src(ctx, shade(c, 0.6))
        ctx.fill()


@good("kiwi")
def _kiwi(ctx, w, h, c, c2, p):
    ellipse(ctx, w / 2, h / 2, w * 0.45, h * 0.45)
    paint(ctx, "#8a6a3a", 3)
    ellipse(ctx, w / 2, h / 2, w * 0.35, h * 0.35)
    paint(ctx, c, 2)
    ellipse(ctx, w / 2, h / 2, w * 0.1, h * 0.1)
    src(ctx, "#fffbe0")
    ctx.fill()
    for i in range(8):
        a = i * math.pi / 4
        ellipse(ctx, w / 2 + w * 0.2 * math.cos(a), h / 2 + h * 0.2 * math.sin(a), 2, 3)
        src(ctx, INK)
        ctx.fill()


@good("sweet")
def _sweet(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.02, h * 0.2), (w * 0.25, h * 0.5), (w * 0.02, h * 0.8)])
    paint(ctx, c2, 2)
    poly(ctx, [(w * 0.98, h * 0.2), (w * 0.75, h * 0.5), (w * 0.98, h * 0.8)])
    paint(ctx, c2, 2)
    ellipse(ctx, w / 2, h / 2, w * 0.3, h * 0.4)
    paint(ctx, c, 3)
    gloss(ctx, w * 0.2, h * 0.1, w * 0.6, h * 0.8)


@good("square")
def _square(ctx, w, h, c, c2, p):
    rrect(ctx, 4, 4, w - 8, h - 8, 8)
    paint(ctx, c, 3)
    rrect(ctx, w * 0.2, h * 0.2, w * 0.6, h * 0.6, 5)
    paint(ctx, c2, 2)


@good("round")
def _round(ctx, w, h, c, c2, p):
    ellipse(ctx, w / 2, h / 2, w / 2 - 3, h / 2 - 3)
    paint(ctx, c, 3)
    ctx.move_to(w * 0.25, h * 0.4)
    ctx.curve_to(w * 0.4, h * 0.3, w * 0.6, h * 0.5, w * 0.75, h * 0.4)
    ctx.set_line_width(4)
    src(ctx, c2)
    ctx.stroke()


@good("heart")
def _heartg(ctx, w, h, c, c2, p):
    heart(ctx, w / 2, h * 0.52, min(w, h) * 0.42)
    paint(ctx, c, 3)
    gloss(ctx, 0, 0, w, h)


@good("bar")
def _bar(ctx, w, h, c, c2, p):
    rrect(ctx, 3, 3, w - 6, h - 6, 6)
    paint(ctx, c, 3)
    for i in range(1, 4):
        ctx.move_to(w * i / 4, 6)
        ctx.line_to(w * i / 4, h - 6)
    ctx.set_line_width(2)
    src(ctx, shade(c, 0.7))
    ctx.stroke()
    rrect(ctx, w * 0.55, 3, w * 0.42, h - 6, 6)
    paint(ctx, c2, 3)


@good("star")
def _starg(ctx, w, h, c, c2, p):
    star(ctx, w / 2, h * 0.54, min(w, h) * 0.47)
    paint(ctx, c, 3)
    gloss(ctx, 0, 0, w, h)


@good("peel")
def _peel(ctx, w, h, c, c2, p):
    for a in (-0.7, 0, 0.7):
        ctx.save()
        ctx.translate(w / 2, h * 0.45)
        ctx.rotate(a)
        ellipse(ctx, 0, h * 0.22, w * 0.12, h * 0.3)
        paint(ctx, c, 3)
        ctx.restore()


@good("core")
def _core(ctx, w, h, c, c2, p):
    ctx.move_to(w * 0.3, h * 0.1)
    ctx.curve_to(w * 0.6, h * 0.3, w * 0.6, h * 0.7, w * 0.3, h * 0.9)
    ctx.line_to(w * 0.7, h * 0.9)
    ctx.curve_to(w * 0.4, h * 0.7, w * 0.4, h * 0.3, w * 0.7, h * 0.1)
    ctx.close_path()
    paint(ctx, "#fff3d6", 3)
    ellipse(ctx, w / 2, h * 0.1, w * 0.22, h * 0.08)
    paint(ctx, c, 3)
    ellipse(ctx, w / 2, h * 0.9, w * 0.22, h * 0.08)
    paint(ctx, c, 3)


@good("bone")
def _bone(ctx, w, h, c, c2, p):
    ctx.move_to(w * 0.1, h / 2)
    ctx.line_to(w * 0.8, h / 2)
    ctx.set_line_width(5)
    src(ctx, INK)
    ctx.stroke()
    for i in range(4):
        x = w * (0.25 + 0.14 * i)
        ctx.move_to(x, h * 0.25)
        ctx.line_to(x, h * 0.75)
    ctx.stroke()
    ellipse(ctx, w * 0.12, h / 2, w * 0.1, h * 0.14)
    paint(ctx, c, 3)
    poly(ctx, [(w * 0.8, h / 2), (w * 0.97, h * 0.25), (w * 0.97, h * 0.75)])
    paint(ctx, c, 3)


@good("paper")
def _paper(ctx, w, h, c, c2, p):
    rnd = random.Random(p.get("seed", 4))
    pts = []
    for i in range(10):
        a = i * 2 * math.pi / 10
        r = rnd.uniform(0.7, 1.0)
        pts.append((w / 2 + (w / 2 - 4) * r * math.cos(a), h / 2 + (h / 2 - 4) * r * math.sin(a)))
    poly(ctx, pts)
    paint(ctx, c, 3)
    ctx.set_line_width(2)
    src(ctx, shade(c, 0.75))
    for i in range(3):
        ctx.move_to(w * 0.25, h * (0.35 + 0.12 * i))
        ctx.line_to(w * 0.75, h * (0.4 + 0.12 * i))
    ctx.stroke()


@good("cup")
def _cupg(ctx, w, h, c, c2, p):
    poly(ctx, [(w * 0.12, h * 0.15), (w * 0.88, h * 0.15), (w * 0.75, h * 0.97), (w * 0.25, h * 0.97)])
    paint(ctx, c, 3)
    ctx.rectangle(w * 0.2, h * 0.45, w * 0.6, h * 0.15)
    src(ctx, c2)
    ctx.fill()
    ctx.rectangle(w * 0.6, 2, 6, h * 0.25)
    paint(ctx, "red", 2)


# The recipes this file offers, by name.
RECIPES = (
    product,
)
