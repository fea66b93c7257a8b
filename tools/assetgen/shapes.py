"""The Box2D shape file (a property list with "metadata" and "bodies").

Each body's outline is a convex, counter-clockwise polygon of at most 8 vertices in the picture's
own pixels, y up, around the picture's centre (its anchor point). The file's ptm_ratio folds in the
scale the game draws the bodies at, so body and picture agree on screen.
"""
import math
import plistlib


def outline(kind, w, h, inset):
    ix, iy = inset
    hw, hh = w / 2.0 - ix, h / 2.0 - iy
    if kind == "box":
        pts = [(-hw, -hh), (hw, -hh), (hw, hh), (-hw, hh)]
    elif kind == "octagon":
        pts = [(hw * math.cos(a), hh * math.sin(a)) for a in
               [math.pi / 8 + i * math.pi / 4 - math.pi for i in range(8)]]
    elif kind == "pentagon":
        r = min(hw, hh)
        # the star's five tips (one pointing up); the picture draws it 4% of its height low
        pts = [(r * math.cos(math.pi / 2 + i * 2 * math.pi / 5),
                r * math.sin(math.pi / 2 + i * 2 * math.pi / 5) - h * 0.04) for i in range(5)]
    elif kind == "heart":
        # convex hull of the heart: the point at the bottom, the two lobes and their tops
        pts = [(0, -hh), (hw * 0.85, -hh * 0.1), (hw, hh * 0.45), (hw * 0.55, hh), (-hw * 0.55, hh),
               (-hw, hh * 0.45), (-hw * 0.85, -hh * 0.1)]
    else:
        raise ValueError("unknown outline " + kind)
    return ccw(pts)


def ccw(pts):
    area = sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(pts, pts[1:] + pts[:1]))
    return pts if area > 0 else list(reversed(pts))


def fmt(p):
    return "{%s,%s}" % (("%.2f" % p[0]).rstrip("0").rstrip("."), ("%.2f" % p[1]).rstrip("0").rstrip("."))


def build(entry, sizes, path):
    """sizes: picture name -> (w, h) from the picture manifest."""
    ptm = round(32.0 / entry["scale"], 4)
    bodies = {}
    for name, b in sorted(entry["bodies"].items()):
        w, h = sizes[b["picture"]]
        fix = dict(entry["fixture"])
        fix["fixture_type"] = "POLYGON"
        fix["polygons"] = [[fmt(p) for p in outline(b["outline"], w, h, b.get("inset", [0, 0]))]]
        bodies[name] = {"anchorpoint": "{0.5,0.5}", "fixtures": [fix]}
    doc = {"metadata": {"format": 1, "ptm_ratio": ptm}, "bodies": bodies}
    with open(path, "wb") as f:
        plistlib.dump(doc, f, fmt=plistlib.FMT_XML, sort_keys=True)
