"""Builds the whole pack: `python3 -m assetgen --manifest assets/manifest --out build/assets`.

Every manifest entry becomes one job; jobs run in parallel worker processes and each writes its
files under a temporary name and renames them into place, so an interrupted build never leaves a
half-written asset behind. Output bytes depend only on the manifest and the tools' versions.

Every file of the pack is made readable by everyone (0644) and its folder 0755, whatever the umask
of whoever builds it: the pack is installed for all users, and temporary files start out private.

Pictures and skeleton pages are stored at the largest scale any screen draws them at
(drawn_scales.json beside this file, remade by tools/drawn_scales.py), or at twice that, at most
twice their design size, with --hidpi; pictures the table does not name stay at their size. Whatever is stored at a size other than its design size is
named in the pack's size index, design_sizes.json ({"Name.png": [width, height]}), so the game
lays it out at its design size.
"""
import argparse
import concurrent.futures
import json
import os
import shutil
import sys
import tempfile
import time


def load_manifest(folder):
    doc = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".json"):
            with open(os.path.join(folder, name)) as f:
                for key, items in json.load(f).items():
                    doc.setdefault(key, []).extend(items)
    return doc


SCALES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "drawn_scales.json")
INDEX = "design_sizes.json"


def load_scales(path=SCALES):
    """{picture name: the largest scale it is drawn at}; a picture not listed is drawn at 1."""
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        scales = json.load(f)["scales"]
    for name, scale in scales.items():
        if not (isinstance(scale, (int, float)) and 0 < scale <= 1):
            raise SystemExit("%s: %r has scale %r (must be above 0 and at most 1)" % (path, name, scale))
    return scales


def stored_scale(scales, name, hidpi):
    """The scale a picture is stored at: as drawn, or twice that (at most 2) for a HiDPI pack.
    Pictures no screen draws (the desktop's icons, whose sizes are fixed) stay at their size."""
    if name not in scales:
        return 1.0
    return min(2.0, 2.0 * scales[name]) if hidpi else scales[name]


def picture_sizes(doc):
    return {e["name"]: tuple(e["size"]) for e in doc.get("pictures", [])}


FILE_MODE = 0o644
FOLDER_MODE = 0o755


def _publish(tmp, final):
    """Moves a finished file into place, readable by everyone."""
    os.chmod(tmp, FILE_MODE)
    os.replace(tmp, final)


def _atomic(out_dir, name, write):
    fd, tmp = tempfile.mkstemp(dir=out_dir, prefix=".tmp-")
    os.close(fd)
    try:
        write(tmp)
        _publish(tmp, os.path.join(out_dir, name))
    finally:
        if os.path.exists(tmp):
            os.unlink(tmp)


def run_job(job):
    """Builds one entry. Returns its name, the seconds taken and, for pictures and skeleton pages,
    (file, design size, stored size)."""
    kind, entry, out_dir, extra = job
    t = time.time()
    stored = None
    if kind == "picture":
        from . import draw
        surf = draw.render(entry, extra)
        _atomic(out_dir, entry["name"], surf.write_to_png)
        stored = (entry["name"], tuple(entry["size"]), (surf.get_width(), surf.get_height()))
    elif kind == "skeleton":
        from . import skeleton
        tmp = tempfile.mkdtemp(dir=out_dir, prefix=".tmp-")
        try:
            files, design, size = skeleton.build(entry, entry["rig_params"], tmp, extra)
            for name in files:
                _publish(os.path.join(tmp, name), os.path.join(out_dir, name))
            stored = (entry["page"], design, size)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    elif kind == "particles":
        from . import particles
        _atomic(out_dir, entry["name"], lambda p: particles.build(entry, p))
    elif kind == "shapes":
        from . import shapes
        _atomic(out_dir, entry["name"], lambda p: shapes.build(entry, extra, p))
    elif kind in ("voice", "sound", "music"):
        from . import sound
        fn = {"voice": sound.voice, "sound": sound.effect, "music": sound.music}[kind]
        _atomic(out_dir, entry["name"], lambda p: fn(entry, p))
    elif kind == "font":
        from . import fonts
        _atomic(out_dir, entry["name"], lambda p: fonts.build(entry, p))
    elif kind == "document":
        _atomic(out_dir, entry["name"], lambda p: shutil.copyfile(entry["source"], p))
    else:
        raise ValueError("unknown kind " + kind)
    return entry["name"], time.time() - t, stored


def jobs_for(doc, out_dir, scales=None, hidpi=False):
    sizes = picture_sizes(doc)
    scales = scales or {}
    jobs = []
    # The slow jobs (voices, music, skeletons) go first so the workers finish together.
    for section, kind in (("music", "music"), ("voices", "voice"), ("skeletons", "skeleton"),
                          ("sounds", "sound"), ("pictures", "picture"), ("particles", "particles"),
                          ("shapes", "shapes"), ("fonts", "font"), ("documents", "document")):
        for e in sorted(doc.get(section, []), key=lambda e: e["name"]):
            extra = None
            if kind == "shapes":
                extra = sizes
            elif kind == "picture":
                extra = stored_scale(scales, e["name"], hidpi)
            elif kind == "skeleton":
                extra = stored_scale(scales, e["page"], hidpi)
            jobs.append((kind, e, out_dir, extra))
    return jobs


def write_index(out_dir, stored, keep_others):
    """The pack's size index: every picture stored at a size other than its design size. With
    `keep_others` (a build of some entries only) the entries of pictures not built stay."""
    index = {}
    path = os.path.join(out_dir, INDEX)
    if keep_others and os.path.exists(path):
        with open(path) as f:
            index = json.load(f)
    for name, design, size in stored:
        index.pop(name, None)
        if tuple(design) != tuple(size):
            index[name] = list(design)
    _atomic(out_dir, INDEX, lambda p: _write_text(p, json.dumps(index, indent=1, sort_keys=True) + "\n"))


def produced_names(doc):
    names = set()
    for section, items in doc.items():
        for e in items:
            names.add(e["name"])
            if section == "skeletons":
                names.update((e["atlas"], e["page"]))
    names.add(INDEX)
    return names


RECORD = ".asset-pack-files"


def remove_stale(out_dir, names):
    """Deletes files an earlier build wrote that the manifest no longer lists (and only those:
    anything else in the folder is left alone)."""
    record = os.path.join(out_dir, RECORD)
    if os.path.exists(record):
        with open(record) as f:
            old = {ln.rstrip("\n") for ln in f if ln.strip()}
        for name in sorted(old - names):
            path = os.path.join(out_dir, name)
            if os.path.isfile(path) and os.path.dirname(os.path.abspath(path)) == os.path.abspath(out_dir):
                os.unlink(path)
    _atomic(out_dir, RECORD, lambda p: _write_text(p, "".join(n + "\n" for n in sorted(names))))


def _write_text(path, text):
    with open(path, "w") as f:
        f.write(text)


def check_unique(doc):
    seen = {}
    for section, items in doc.items():
        for e in items:
            names = [e["name"]]
            if section == "skeletons":
                names += [e["atlas"], e["page"]]
            for n in names:
                if n in seen:
                    raise SystemExit("asset %r is listed twice (%s and %s)" % (n, seen[n], section))
                seen[n] = section


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--manifest", required=True, help="folder of manifest JSON files")
    ap.add_argument("--out", required=True, help="output folder (one flat folder)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--stamp", help="file to touch when everything was built")
    ap.add_argument("--only", help="build only entries whose name contains this text")
    ap.add_argument("--hidpi", action="store_true",
                    help="store pictures at twice the scale they are drawn (at most twice their design size)")
    ap.add_argument("--scales", default=SCALES, help="the table of drawn scales")
    args = ap.parse_args(argv)
    doc = load_manifest(args.manifest)
    check_unique(doc)
    # A document's source is a file of the repository (the folder above assets/manifest).
    root = os.path.dirname(os.path.dirname(os.path.abspath(args.manifest)))
    for e in doc.get("documents", []):
        e["source"] = os.path.join(root, e["source"])
    os.makedirs(args.out, exist_ok=True)
    os.chmod(args.out, FOLDER_MODE)
    jobs = jobs_for(doc, os.path.abspath(args.out), load_scales(args.scales), args.hidpi)
    if args.only:
        jobs = [j for j in jobs if args.only in j[1]["name"]]
    start = time.time()
    failed = []
    stored = []
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {pool.submit(run_job, j): j[1]["name"] for j in jobs}
        for fut in concurrent.futures.as_completed(futures):
            try:
                picture = fut.result()[2]
                if picture:
                    stored.append(picture)
            except Exception as exc:  # report every broken entry, not just the first
                failed.append((futures[fut], exc))
    for name, exc in sorted(failed, key=lambda x: x[0]):
        print("asset pack: failed to build %r: %s" % (name, exc), file=sys.stderr)
    if failed:
        return 1
    write_index(args.out, stored, bool(args.only))
    if not args.only:
        remove_stale(args.out, produced_names(doc))
    print("asset pack: %d entries built into %s in %.1f s" % (len(jobs), args.out, time.time() - start))
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("%d\n" % len(jobs))
    return 0
