#!/usr/bin/env python3
"""Builds the asset pack a second time into a temporary folder and compares it byte for byte
with the built pack: the generator must not depend on time, order of completion or chance.
The second build runs under a private umask (077): its files must still be readable by everyone.
Closes with "N passed, N failed"."""
import argparse
import filecmp
import os
import stat
import subprocess
import sys
import tempfile


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--python", required=True)
    ap.add_argument("--tools", required=True, help="the folder holding the assetgen package")
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--pack", required=True)
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "assets")
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
        # a different worker count changes the order in which jobs finish
        res = subprocess.run([a.python, "-m", "assetgen", "--manifest", a.manifest, "--out", out, "--jobs", "3"],
                             cwd=a.tools, env=env, capture_output=True, text=True,
                             preexec_fn=lambda: os.umask(0o077))
        if res.returncode != 0:
            print(res.stderr)
            print("0 passed, 1 failed")
            return 1
        names = sorted(n for n in os.listdir(out) if not n.startswith("."))
        passed, failed = 0, []
        for n in names:
            built = os.path.join(a.pack, n)
            if not (os.path.isfile(built) and filecmp.cmp(built, os.path.join(out, n), shallow=False)):
                failed.append("%s differs from the built pack (or is missing there)" % n)
            elif stat.S_IMODE(os.stat(os.path.join(out, n)).st_mode) != 0o644:
                failed.append("%s is not mode 644 when built under umask 077" % n)
            else:
                passed += 1
        if stat.S_IMODE(os.stat(out).st_mode) != 0o755:
            failed.append("the pack folder is not mode 755 when built under umask 077")
        for f in failed:
            print("FAIL " + f)
        print("%d passed, %d failed" % (passed, len(failed)))
        return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
