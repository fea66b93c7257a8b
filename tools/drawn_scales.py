#!/usr/bin/python3
"""Remakes tools/assetgen/drawn_scales.json: the largest scale any screen draws each picture at.

The game's tests play every screen headless (each activity from the hub to its overlay and back,
and each opened directly for its edge cases). Run with LUMI_DRAWN_SCALES set, every test process
notes, for each picture loaded from the pack, the largest stretch of any triangle it was drawn
with (design points on screen per design texel; the window's HiDPI factor is not in it), per
screen, transitions left out (tests/support/drawn_scales.h). This script runs the game tests so,
in a few shards at once, takes the largest figure of each picture on any of the game's screens
(scenes the tests build for themselves do not count) and rounds it up to the next 1/16 above it,
at most 1 (a picture drawn larger than its design stays at its design size).
The generator stores each picture the table names at that scale (tools/README.md).

    /usr/bin/python3 tools/drawn_scales.py --build build

Pictures the tests never draw (and ones drawn only into render targets they do not watch) are
left out of the table and stay at their design size.
"""
import argparse
import glob
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "assetgen", "drawn_scales.json")
STEP = 16  # scales are stored in sixteenths


def rounded(scale):
    """Up to the next 1/16 above it (0.5 becomes 9/16), at most 1."""
    return min(1.0, (math.floor(scale * STEP + 1e-6) + 1) / STEP)


def pack_pictures(manifest):
    """Names of the pictures and skeleton pages the manifest lists."""
    sys.path.insert(0, HERE)
    from assetgen.main import load_manifest
    doc = load_manifest(manifest)
    names = {e["name"] for e in doc.get("pictures", [])}
    names.update(e["page"] for e in doc.get("skeletons", []))
    return names


def measure(binary, shards):
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, LUMI_DRAWN_SCALES=out, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   GTEST_TOTAL_SHARDS=str(shards))
        runs = [subprocess.Popen([binary, "--gtest_brief=1"], env=dict(env, GTEST_SHARD_INDEX=str(i)),
                                 stdout=subprocess.DEVNULL) for i in range(shards)]
        failed = sum(run.wait() != 0 for run in runs)
        if failed:
            print("drawn_scales: %d shard(s) had failing tests; their other tests still count" % failed,
                  file=sys.stderr)
        largest = {}
        for path in glob.glob(os.path.join(out, "*.json")):
            with open(path) as f:
                for name, screens in json.load(f).items():
                    for screen, scale in screens.items():
                        if screen:
                            largest[name] = max(largest.get(name, 0.0), scale)
    return largest


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default="build", help="the build folder (holds tests/game_tests)")
    ap.add_argument("--shards", type=int, default=4, help="test processes at once")
    ap.add_argument("--out", default=TABLE)
    args = ap.parse_args()
    binary = os.path.join(args.build, "tests", "game_tests")
    if not os.access(binary, os.X_OK):
        sys.exit("drawn_scales: no test program at %s: build the project first" % binary)
    names = pack_pictures(os.path.join(os.path.dirname(HERE), "assets", "manifest"))
    largest = measure(binary, max(1, args.shards))
    table = {name: rounded(largest[name]) for name in sorted(names) if largest.get(name, 0.0) > 0.0}
    doc = {"why": "the largest scale any screen draws each picture at (design points per design texel, "
                  "rounded up to the next 1/16 above it, at most 1), measured by "
                  "tools/drawn_scales.py; pictures not listed stay at their design size",
           "scales": table}
    with open(args.out, "w") as f:
        json.dump(doc, f, indent=1, sort_keys=True)
        f.write("\n")
    smaller = sum(1 for s in table.values() if s < 1.0)
    print("drawn_scales: %d of %d pictures measured, %d stored smaller than designed; wrote %s"
          % (len(table), len(names), smaller, args.out))


if __name__ == "__main__":
    main()
