"""Particle definition property lists (see the particle format notes): one XML plist per system."""
import plistlib


def build(entry, path):
    emitter = dict(entry["emitter"])
    # Whole numbers stay integers, the rest are reals; readers accept either for any key.
    out = {}
    for k, v in sorted(emitter.items()):
        if isinstance(v, bool):
            out[k] = int(v)
        elif isinstance(v, float) and v.is_integer() and k not in ("duration",):
            out[k] = float(v)
        else:
            out[k] = v
    with open(path, "wb") as f:
        plistlib.dump(out, f, fmt=plistlib.FMT_XML, sort_keys=True)
