#!/usr/bin/env python3
"""Installs the built game into a temporary prefix (under a private umask) and checks it as
another user would meet it: every file readable by everyone, the .desktop file, icons and AppStream
file in place (and valid, where Debian's validators are installed), and the installed program
playing a headless script as a user other than the one who built it. Then builds the .deb and
checks its dependencies, its file modes, that apt accepts it, and that the program unpacked from it
finds its pack too. Closes with "N passed, N failed"."""
import argparse
import json
import os
import shutil
import stat
import struct
import subprocess
import sys
import tempfile

OTHER_USER = 65534  # nobody / nogroup

SCRIPT = "launch\nwait 9\ndump title.json\n"


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = []

    def check(self, what, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed.append("%s%s" % (what, (": " + detail) if detail else ""))
        return ok


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def not_public(root):
    """Files others cannot read and folders others cannot enter, under root."""
    bad = []
    for folder, dirs, files in os.walk(root):
        for d in dirs:
            mode = stat.S_IMODE(os.lstat(os.path.join(folder, d)).st_mode)
            if mode & 0o005 != 0o005:
                bad.append("%s/ (%o)" % (os.path.relpath(os.path.join(folder, d), root), mode))
        for name in files:
            mode = stat.S_IMODE(os.lstat(os.path.join(folder, name)).st_mode)
            if mode & 0o004 == 0:
                bad.append("%s (%o)" % (os.path.relpath(os.path.join(folder, name), root), mode))
    return bad


def as_other_user(argv):
    """argv run as a user other than root, when we are root; as we are otherwise."""
    if os.getuid() != 0:
        return argv
    return ["setpriv", "--reuid=%d" % OTHER_USER, "--regid=%d" % OTHER_USER, "--clear-groups", "--"] + argv


def play(c, what, program, work, env_extra=None):
    """Plays the title script with `program` as another user in `work`; checks the title is up
    with every picture found."""
    os.makedirs(work, exist_ok=True)
    os.chmod(work, 0o777)
    script = os.path.join(work, "title.txt")
    with open(script, "w") as f:
        f.write(SCRIPT)
    os.chmod(script, 0o644)
    env = dict(os.environ, TMPDIR=work, HOME=work, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    env.update(env_extra or {})
    res = subprocess.run(as_other_user([program, "--headless", "--script", script]), cwd=work, env=env,
                         capture_output=True, text=True, timeout=300)
    if not c.check(what + ": the headless script runs", res.returncode == 0,
                   "status %d: %s" % (res.returncode, res.stderr[-2000:])):
        return
    with open(os.path.join(work, "title.json")) as f:
        dump = json.load(f)
    names = []

    def walk(node):
        names.append((node.get("class"), node.get("name"), node.get("picture")))
        for child in node.get("children", []):
            walk(child)
    for scene in dump["scenes"]:
        walk(scene)
    c.check(what + ": the title is shown", any(n[0] == "Main_Screen" for n in names))
    c.check(what + ": the Play button has its picture",
            ("Sprite", "play_button", "MS_Play_Button.png") in names or
            any(n[1] == "play_button" and n[2] == "MS_Play_Button.png" for n in names))
    c.check(what + ": no asset missing", dump["missing_assets"] == [] and dump["broken_assets"] == [],
            "missing %s, broken %s" % (dump["missing_assets"], dump["broken_assets"]))


def check_tree(c, a, root, what):
    c.check(what + ": program", os.access(os.path.join(root, "bin", "lumi"), os.X_OK))
    pack = os.path.join(root, "share", "lumi-supermarket")
    c.check(what + ": pack", os.path.isfile(os.path.join(pack, ".asset-pack-files")) and
            os.path.isfile(os.path.join(pack, "MS_Play_Button.png")))
    c.check(what + ": nothing half-written", not any(n.startswith(".tmp-") for n in os.listdir(pack)))
    bad = not_public(root)
    c.check(what + ": everything readable by everyone", not bad, ", ".join(bad[:10]))
    for size in a.icon_sizes.replace(";", " ").split():
        icon = os.path.join(root, "share", "icons", "hicolor", "%sx%s" % (size, size), "apps", a.app_id + ".png")
        c.check(what + ": icon %s" % size, os.path.isfile(icon) and png_size(icon) == (int(size), int(size)))
    desktop = os.path.join(root, "share", "applications", a.app_id + ".desktop")
    metainfo = os.path.join(root, "share", "metainfo", a.app_id + ".metainfo.xml")
    if c.check(what + ": .desktop file", os.path.isfile(desktop)):
        with open(desktop) as f:
            lines = f.read().splitlines()
        c.check(what + ": .desktop starts lumi with the game's icon",
                "Exec=lumi" in lines and "Icon=" + a.app_id in lines)
        if shutil.which("desktop-file-validate"):
            res = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
            c.check(what + ": desktop-file-validate", res.returncode == 0, res.stdout + res.stderr)
    if c.check(what + ": AppStream file", os.path.isfile(metainfo)):
        with open(metainfo) as f:
            c.check(what + ": AppStream release is the program's version",
                    '<release version="%s"' % a.version in f.read())
        if shutil.which("appstreamcli"):
            res = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
            c.check(what + ": appstreamcli validate", res.returncode == 0, res.stdout + res.stderr)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--cmake", required=True)
    ap.add_argument("--cpack", required=True)
    ap.add_argument("--app-id", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--icon-sizes", required=True)
    a = ap.parse_args()
    c = Checks()
    with tempfile.TemporaryDirectory(prefix="lumi-install-") as tmp:
        os.chmod(tmp, 0o755)  # the other user must reach what is inside
        prefix = os.path.join(tmp, "prefix")
        res = subprocess.run([a.cmake, "--install", a.build, "--prefix", prefix], capture_output=True, text=True,
                             preexec_fn=lambda: os.umask(0o077))
        if c.check("cmake --install under umask 077", res.returncode == 0, res.stdout + res.stderr):
            check_tree(c, a, prefix, "install")
            program = os.path.join(prefix, "bin", "lumi")
            res = subprocess.run([program, "--version"], capture_output=True, text=True)
            c.check("--version of the installed program", res.returncode == 0 and a.version in res.stdout,
                    res.stdout + res.stderr)
            play(c, "installed, as another user", program, os.path.join(tmp, "play"))

            # The program alone, away from its prefix: the pack through XDG_DATA_DIRS, or a clear
            # word of where it looked.
            lonely = os.path.join(tmp, "lonely")
            os.makedirs(lonely)
            os.chmod(lonely, 0o755)
            shutil.copy2(program, lonely)
            alone = os.path.join(lonely, "lumi")
            play(c, "through XDG_DATA_DIRS", alone, os.path.join(tmp, "play-xdg"),
                 {"XDG_DATA_DIRS": os.path.join(tmp, "nothing") + ":" + os.path.join(prefix, "share")})
            nothing = os.path.join(tmp, "nothing")
            res = subprocess.run([alone, "--headless", "--script", "/dev/null"], capture_output=True, text=True,
                                 env=dict(os.environ, XDG_DATA_DIRS=nothing))
            looked = [os.path.join(lonely, "assets"), os.path.join(tmp, "share", "lumi-supermarket"),
                      os.path.join(nothing, "lumi-supermarket")]
            c.check("no pack: status 1 naming every folder looked in",
                    res.returncode == 1 and "no asset pack found" in res.stderr and
                    all(p in res.stderr for p in looked), "status %d: %s" % (res.returncode, res.stderr))

        # The Debian package.
        debs = os.path.join(tmp, "deb")
        res = subprocess.run([a.cpack, "-G", "DEB", "-B", debs], cwd=a.build, capture_output=True, text=True)
        found = sorted(n for n in os.listdir(debs) if n.endswith(".deb")) if os.path.isdir(debs) else []
        if c.check("cpack -G DEB", res.returncode == 0 and len(found) == 1, res.stdout[-2000:] + res.stderr[-2000:]):
            deb = os.path.join(debs, found[0])
            fields = {}
            for field in ("Package", "Version", "Depends"):
                out = subprocess.run(["dpkg-deb", "-f", deb, field], capture_output=True, text=True)
                fields[field] = out.stdout.strip()
            c.check("package name and version",
                    fields["Package"] == "lumi-supermarket" and fields["Version"] == a.version, str(fields))
            depends = fields["Depends"]
            for lib in ("libsdl2-2.0-0", "libsdl2-image", "libsdl2-mixer", "libsdl2-ttf", "libbox2d",
                        "libgl1-mesa-dri"):
                c.check("the package depends on " + lib, lib in depends, depends)
            listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True).stdout.splitlines()
            private = [ln for ln in listing if ln[7] != "r"]
            c.check("every file of the package readable by everyone", listing and not private, "\n".join(private[:5]))
            c.check("the package holds the program and the pack",
                    any(ln.endswith("./usr/bin/lumi") for ln in listing) and
                    any(ln.endswith("./usr/share/lumi-supermarket/.asset-pack-files") for ln in listing))
            if shutil.which("apt-get"):
                res = subprocess.run(["apt-get", "install", "-s", "-q", deb], capture_output=True, text=True)
                c.check("apt accepts the package (simulated install)", res.returncode == 0,
                        res.stdout[-1500:] + res.stderr[-1500:])
            root = os.path.join(tmp, "debroot")
            res = subprocess.run(["dpkg-deb", "-x", deb, root], capture_output=True, text=True)
            if c.check("the package unpacks", res.returncode == 0, res.stderr):
                os.chmod(root, 0o755)
                play(c, "unpacked from the package, as another user", os.path.join(root, "usr", "bin", "lumi"),
                     os.path.join(tmp, "play-deb"))
    for f in c.failed:
        print("FAIL " + f)
    print("%d passed, %d failed" % (c.passed, len(c.failed)))
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
