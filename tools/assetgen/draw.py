"""Picture recipes drawn with Cairo, filed by the screen that shows them.

pictures/kit.py is the drawing kit (palette, shapes, text, faces); pictures/shared.py what several
screens show (backgrounds, interface, common props) and pictures/goods.py every product; each
other file of pictures/ holds one screen's own recipes (title.py, hub.py, checkout.py, ...). A
recipe that a second screen starts to use moves to shared.py. This file draws an entry with the
recipe its manifest names (render).

Every recipe is `recipe(ctx, w, h, p)`: it draws into a w x h transparent canvas (y down, as
Cairo has it) using the parameters `p` from the manifest. Recipes never pick random values without
the fixed seed of the entry, so a manifest always gives the same pixels.
"""
import math

import cairo
import numpy

from .pictures import (checkout, chocolate, coffee_corner, floor_cleaning, going_home, goods, hub,
                       overlays, produce, shared, shell, storeroom, title, trolley_yard, weighing)


def stored_size(size, scale):
    """The pixels a picture of design `size` takes when stored at `scale` (rounded up)."""
    return tuple(max(1, math.ceil(v * scale - 1e-9)) for v in size)


def render(entry, scale=1.0):
    """Draws one picture entry and returns the PNG surface: its design size times `scale`, rounded
    up (the recipe draws at the design size, scaled to fit). A picture that comes out one colour
    all over is stored as one texel: drawn stretched to its design size it looks the same."""
    surf = _draw(entry, stored_size(entry["size"], scale))
    if _one_colour(surf) and (scale == 1.0 or _one_colour(_draw(entry, tuple(entry["size"])))):
        one = cairo.ImageSurface(cairo.FORMAT_ARGB32, 1, 1)
        one.get_data()[:4] = bytes(surf.get_data()[:4])
        one.mark_dirty()
        return one
    return surf


def _one_colour(surf):
    data = numpy.frombuffer(bytes(surf.get_data()), dtype=numpy.uint32).reshape(surf.get_height(), -1)
    return bool((data[:, :surf.get_width()] == data[0, 0]).all())


def _draw(entry, stored):
    w, h = entry["size"]
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, *stored)
    ctx = cairo.Context(surf)
    if tuple(stored) != (w, h):
        ctx.scale(stored[0] / w, stored[1] / h)
    recipe = RECIPES[entry["recipe"]]
    params = entry.get("params", {})
    if params.get("flip"):
        ctx.translate(w, 0)
        ctx.scale(-1, 1)
    if params.get("inset"):
        # [left, top, right, bottom] pixels kept clear: the drawing shrinks evenly into the rest,
        # so a picture whose place is fixed near the window's edge still shows whole
        left, top, right, bottom = params["inset"]
        s = min((w - left - right) / w, (h - top - bottom) / h)
        ctx.translate(left, top)
        ctx.scale(s, s)
    recipe(ctx, w, h, params)
    surf.flush()
    return surf


RECIPES = {f.__name__: f for module in (shell, shared, goods, title, hub, overlays, checkout, chocolate,
                                         coffee_corner, floor_cleaning, going_home, produce, storeroom,
                                         trolley_yard, weighing)
           for f in module.RECIPES}
