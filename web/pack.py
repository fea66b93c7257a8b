#!/usr/bin/env python3
"""The asset pack as the page downloads it: the desktop pack with its sounds and pictures lighter.

    python3 web/pack.py --pack build-web/assets --manifest assets/manifest --out build-web/web-assets

Every file of the pack is copied, except the desktop's icon sizes the page never loads; every MP3
is encoded again by lame at a rate fit for what it holds: voice lines and effects at 32 kbit/s,
music at 48 kbit/s (mono, 22.05 kHz, as the pack has them); every PNG is compressed again by
optipng, losslessly (the same pixels, in the smallest colour type and filters that hold them,
without the chunks the game does not read). A file is redone only when the pack's copy is newer;
files the pack no longer has are removed from the output. A picture optipng cannot read is copied
as it is, and said so (the game reports it when it loads it).
"""
import argparse
import concurrent.futures
import json
import os
import shutil
import subprocess
import sys
import tempfile

VOICE_AND_EFFECT_KBPS = 32
MUSIC_KBPS = 48
# The window's icon is loaded at start (a missing one is logged); the other sizes are the desktop's.
DESKTOP_ONLY_PREFIX = "App_Icon_"
KEPT_ICON = "App_Icon_128.png"


def music_names(manifest):
    names = set()
    for name in sorted(os.listdir(manifest)):
        if name.endswith(".json"):
            with open(os.path.join(manifest, name)) as f:
                names.update(e["name"] for e in json.load(f).get("music", []))
    return names


def wanted(name):
    if name.startswith(".tmp-"):
        return False
    return not name.startswith(DESKTOP_ONLY_PREFIX) or name == KEPT_ICON


OPTIPNG = ["optipng", "-quiet", "-o2", "-strip", "all"]
# How the files are made: an output made another way is made again (the stamp keeps it).
RECIPE = f"voice and effects {VOICE_AND_EFFECT_KBPS} kbit/s, music {MUSIC_KBPS} kbit/s, pictures {' '.join(OPTIPNG)}"


def recompress_png(path, name):
    """optipng in place: it rewrites the file only when it finds a smaller one."""
    done = subprocess.run(OPTIPNG + [path], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if done.returncode != 0:
        why = done.stderr.decode(errors="replace").strip() or f"exit status {done.returncode}"
        print(f"web pack: {name} kept as it is: optipng cannot read it ({why})", file=sys.stderr)


def build_one(source, target, kbps):
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(target), prefix=".tmp-")
    os.close(fd)
    try:
        if kbps:
            subprocess.run(["lame", "--quiet", "--mp3input", "-b", str(kbps), "-m", "m", "--noreplaygain",
                            "--resample", "22.05", source, tmp],
                           check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        else:
            shutil.copyfile(source, tmp)
            if source.endswith(".png"):
                recompress_png(tmp, os.path.basename(source))
        os.chmod(tmp, 0o644)
        os.replace(tmp, target)
    finally:
        if os.path.exists(tmp):
            os.unlink(tmp)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--pack", required=True)
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 2))
    ap.add_argument("--stamp")
    args = ap.parse_args(argv)
    music = music_names(args.manifest)
    os.makedirs(args.out, exist_ok=True)
    names = sorted(n for n in os.listdir(args.pack) if wanted(n) and os.path.isfile(os.path.join(args.pack, n)))
    for stale in sorted(set(os.listdir(args.out)) - set(names)):
        path = os.path.join(args.out, stale)
        if os.path.isfile(path):
            os.unlink(path)
    same_recipe = not args.stamp  # without a stamp, the files' times alone say what is up to date
    if args.stamp and os.path.isfile(args.stamp):
        with open(args.stamp) as f:
            same_recipe = f.readline().rstrip("\n") == RECIPE
    jobs = []
    for name in names:
        source, target = os.path.join(args.pack, name), os.path.join(args.out, name)
        if same_recipe and os.path.exists(target) and os.path.getmtime(target) >= os.path.getmtime(source):
            continue
        kbps = (MUSIC_KBPS if name in music else VOICE_AND_EFFECT_KBPS) if name.endswith(".mp3") else 0
        jobs.append((source, target, kbps))
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {pool.submit(build_one, *job): job[0] for job in jobs}
        for future in concurrent.futures.as_completed(futures):
            try:
                future.result()
            except (OSError, subprocess.CalledProcessError) as error:
                failed.append((futures[future], error))
    for source, error in sorted(failed, key=lambda f: f[0]):
        detail = getattr(error, "stderr", b"") or b""
        print(f"web pack: cannot make {source} lighter: {error} {detail.decode(errors='replace').strip()}",
              file=sys.stderr)
    if failed:
        return 1
    print(f"web pack: {len(names)} files in {args.out} ({len(jobs)} redone)")
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write(f"{RECIPE}\n{len(names)}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
