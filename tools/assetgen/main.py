"""Builds the whole pack: `python3 -m assetgen --manifest assets/manifest --out build/assets`.

Every manifest entry becomes one job; jobs run in parallel worker processes and each writes its
files under a temporary name and renames them into place, so an interrupted build never leaves a
half-written asset behind. Output bytes depend only on the manifest and the tools' versions.

Every file of the pack is made readable by everyone (0644) and its folder 0755, whatever the umask
of whoever builds it: the pack is installed for all users, and temporary files start out private.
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
    kind, entry, out_dir, extra = job
    t = time.time()
    if kind == "picture":
        from . import draw
        _atomic(out_dir, entry["name"], lambda p: draw.render(entry).write_to_png(p))
    elif kind == "skeleton":
        from . import skeleton
        tmp = tempfile.mkdtemp(dir=out_dir, prefix=".tmp-")
        try:
            for name in skeleton.build(entry, entry["rig_params"], tmp):
                _publish(os.path.join(tmp, name), os.path.join(out_dir, name))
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
    else:
        raise ValueError("unknown kind " + kind)
    return entry["name"], time.time() - t


def jobs_for(doc, out_dir):
    sizes = picture_sizes(doc)
    jobs = []
    # The slow jobs (voices, music, skeletons) go first so the workers finish together.
    for section, kind in (("music", "music"), ("voices", "voice"), ("skeletons", "skeleton"),
                          ("sounds", "sound"), ("pictures", "picture"), ("particles", "particles"),
                          ("shapes", "shapes"), ("fonts", "font")):
        for e in sorted(doc.get(section, []), key=lambda e: e["name"]):
            jobs.append((kind, e, out_dir, sizes if kind == "shapes" else None))
    return jobs


def produced_names(doc):
    names = set()
    for section, items in doc.items():
        for e in items:
            names.add(e["name"])
            if section == "skeletons":
                names.update((e["atlas"], e["page"]))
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
    args = ap.parse_args(argv)
    doc = load_manifest(args.manifest)
    check_unique(doc)
    os.makedirs(args.out, exist_ok=True)
    os.chmod(args.out, FOLDER_MODE)
    jobs = jobs_for(doc, os.path.abspath(args.out))
    if args.only:
        jobs = [j for j in jobs if args.only in j[1]["name"]]
    start = time.time()
    failed = []
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {pool.submit(run_job, j): j[1]["name"] for j in jobs}
        for fut in concurrent.futures.as_completed(futures):
            try:
                fut.result()
            except Exception as exc:  # report every broken entry, not just the first
                failed.append((futures[fut], exc))
    for name, exc in sorted(failed, key=lambda x: x[0]):
        print("asset pack: failed to build %r: %s" % (name, exc), file=sys.stderr)
    if failed:
        return 1
    if not args.only:
        remove_stale(args.out, produced_names(doc))
    print("asset pack: %d entries built into %s in %.1f s" % (len(jobs), args.out, time.time() - start))
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write("%d\n" % len(jobs))
    return 0
