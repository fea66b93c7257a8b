"""The weighing counter: the price tag.
"""
from .kit import INK, paint, rrect, src, text


def price_tag(ctx, w, h, p):
    rrect(ctx, 3, 3, w - 6, h - 6, 10)
    paint(ctx, "white", 3)
    for i in range(12):
        x = 10 + i * (w * 0.55 - 10) / 12
        ctx.rectangle(x, 10, 3 if i % 3 else 5, h - 20)
    src(ctx, INK)
    ctx.fill()
    text(ctx, p.get("label", "$2"), w * 0.78, h / 2, h * 0.38, "red", None)


# The recipes this file offers, by name.
RECIPES = (
    price_tag,
)
