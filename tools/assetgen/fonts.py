"""Fonts: copied from their Debian package, or with the digits drawn narrower (`narrow_digits`:
the factor their outlines and advances are squeezed by in x)."""
import shutil

DIGITS = "0123456789"


def build(entry, path):
    narrow = entry.get("narrow_digits")
    if not narrow:
        shutil.copyfile(entry["source"], path)
        return
    try:
        from fontTools.pens.transformPen import TransformPen
        from fontTools.pens.ttGlyphPen import TTGlyphPen
        from fontTools.ttLib import TTFont
    except ImportError:
        raise SystemExit("%s: narrowing its digits needs fontTools (Debian's python3-fonttools)" % entry["name"])
    # no new timestamp: the pack is the same on every run
    font = TTFont(entry["source"], recalcTimestamp=False)
    cmap, glyf, hmtx = font.getBestCmap(), font["glyf"], font["hmtx"]
    glyphs = font.getGlyphSet()
    squeezed = {}
    for ch in DIGITS:
        name = cmap[ord(ch)]
        pen = TTGlyphPen(glyphs)
        glyphs[name].draw(TransformPen(pen, (narrow, 0, 0, 1, 0, 0)))
        squeezed[name] = pen.glyph()
    for name, glyph in squeezed.items():
        glyf[name] = glyph
        glyph.recalcBounds(glyf)
        hmtx[name] = (int(round(hmtx[name][0] * narrow)), getattr(glyph, "xMin", 0))
    # the per-size device widths would still give the old advances
    for table in ("hdmx", "LTSH"):
        if table in font:
            del font[table]
    font.save(path)
