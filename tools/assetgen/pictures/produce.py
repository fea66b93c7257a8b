"""Picking produce: the ring that marks a wanted item.
"""
from .kit import ellipse, paint


def ring(ctx, w, h, p):
    ellipse(ctx, w / 2, h / 2, w / 2 - 4, h / 2 - 4)
    paint(ctx, p.get("colour", "white"), 4)
    ellipse(ctx, w / 2, h / 2, w / 2 - 14, h / 2 - 14)
    paint(ctx, p.get("inner", "#fff8e6"), 2)


# The recipes this file offers, by name.
RECIPES = (
    ring,
)
