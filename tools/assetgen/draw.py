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
import cairo

from .pictures import (checkout, chocolate, coffee_corner, floor_cleaning, going_home, goods, hub,
                       overlays, produce, shared, shell, storeroom, title, trolley_yard, weighing)


def render(entry):
    """Draws one picture entry and returns the PNG surface."""
    w, h = entry["size"]
    surf = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    ctx = cairo.Context(surf)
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
