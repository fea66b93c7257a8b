#!/usr/bin/env python3
"""Installs the built game into a temporary prefix (under a private umask) and checks it as
another user would meet it: every file readable by everyone, the .desktop file, icons, AppStream
file, manual page, copyright and changelog in place and carrying the configured identity (and
valid, where Debian's validators are installed), the privacy page, licences and screenshots in the
pack, and the installed program playing a headless script as a user other than the one who built
it. Then builds the .deb and checks its control fields, dependencies, file modes and stripped
program, that lintian and appstreamcli report nothing, that apt accepts it, and that the program
unpacked from it finds its pack too. A validator that is not installed is skipped with a line that
says so. Closes with "N passed, N failed"."""
import argparse
import fnmatch
import gzip
import json
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

OTHER_USER = 65534  # nobody / nogroup

SCRIPT = "launch\nwait 9\ndump title.json\n"


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = []
        self.skipped = []

    def check(self, what, ok, detail=""):
        if ok:
            self.passed += 1
        else:
            self.failed.append("%s%s" % (what, (": " + detail) if detail else ""))
        return ok

    def tool(self, name, what):
        """Whether `name` is installed; a skipped check says so when it is not."""
        if shutil.which(name):
            return True
        self.skipped.append("%s: %s is not installed" % (what, name))
        return False


def reported(output, severities):
    """The lines of a validator's report at the given severities ("E", "W")."""
    return [ln for ln in output.splitlines() if ln[:2] in tuple(s + ":" for s in severities)]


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


def check_copyright(c, what, path, pack):
    """Debian's machine-readable copyright: the game's licence for everything, and a paragraph
    with a licence text for each font the pack ships."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    paragraphs = [p for p in text.split("\n\n") if p.strip()]
    c.check(what + ": copyright is machine-readable",
            paragraphs[0].startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"))
    files = {}
    licences = set()
    for p in paragraphs:
        fields = dict(ln.split(": ", 1) for ln in p.splitlines() if ": " in ln and not ln.startswith(" "))
        if "Files" in fields:
            files[fields["Files"]] = fields.get("License", "")
        elif "License" in fields and len(p.splitlines()) > 3:
            licences.add(fields["License"])
    c.check(what + ": copyright puts everything under the game's licence", files.get("*") == "Expat", str(files))
    fonts = sorted(n for n in os.listdir(pack) if n.endswith(".ttf"))
    for font in fonts:
        own = [lic for pattern, lic in files.items()
               if pattern != "*" and fnmatch.fnmatchcase("usr/share/lumi-supermarket/" + font, pattern)]
        c.check(what + ": copyright names the licence of " + font, len(own) == 1 and own[0] in licences,
                "%s of %s" % (own, sorted(licences)))
    c.check(what + ": copyright has the game's licence text", "Expat" in licences)


def check_gzip_9n(c, what, path):
    """gzip -9n: no file name or time inside, so the package is the same on every build."""
    with open(path, "rb") as f:
        head = f.read(10)
    c.check(what + " is gzip -9n", head[:3] == b"\x1f\x8b\x08" and head[3] & 0x08 == 0 and head[4:8] == b"\0\0\0\0"
            and head[8] == 2, head.hex())


def check_tree(c, a, root, what):
    c.check(what + ": program in %s/" % a.program_dir, os.access(os.path.join(root, a.program_dir, "lumi"), os.X_OK))
    pack = os.path.join(root, "share", "lumi-supermarket")
    c.check(what + ": pack", os.path.isfile(os.path.join(pack, ".asset-pack-files")) and
            os.path.isfile(os.path.join(pack, "MS_Play_Button.png")))
    with open(os.path.join(pack, "privacy.html"), encoding="utf-8") as f:
        page = f.read()
    c.check(what + ": the privacy page says nothing is collected or sent",
            all(w in page for w in ("<h1>Privacy policy</h1>", "What the game collects</h2>\n<p>Nothing.",
                                     "no network code")))
    doc = os.path.join(root, "share", "doc", "lumi-supermarket")
    if c.check(what + ": copyright", os.path.isfile(os.path.join(doc, "copyright"))):
        check_copyright(c, what, os.path.join(doc, "copyright"), pack)
        with open(os.path.join(doc, "copyright"), "rb") as f, open(os.path.join(pack, "licences.txt"), "rb") as g:
            c.check(what + ": the pack's licences are the copyright file", f.read() == g.read())
    changelog = os.path.join(doc, "changelog.gz")
    if c.check(what + ": changelog", os.path.isfile(changelog)):
        check_gzip_9n(c, what + ": changelog", changelog)
        with gzip.open(changelog, "rt") as f:
            log = f.read()
        c.check(what + ": changelog starts with this version", log.startswith("lumi-supermarket (%s) " % a.version))
        c.check(what + ": changelog signed by the maintainer", " -- %s  " % a.maintainer in log, log)
    man = os.path.join(root, "share", "man", "man6", "lumi.6.gz")
    if c.check(what + ": manual page", os.path.isfile(man)):
        check_gzip_9n(c, what + ": manual page", man)
    for shot in a.screenshots.replace(";", " ").split():
        path = os.path.join(pack, "screenshots", shot + ".png")
        c.check(what + ": screenshot " + shot, os.path.isfile(path) and png_size(path) == (1024, 768))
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
        if c.tool("desktop-file-validate", what + ": desktop-file-validate"):
            res = subprocess.run(["desktop-file-validate", desktop], capture_output=True, text=True)
            c.check(what + ": desktop-file-validate", res.returncode == 0, res.stdout + res.stderr)
    if c.check(what + ": AppStream file", os.path.isfile(metainfo)):
        with open(metainfo) as f:
            text = f.read()
        c.check(what + ": AppStream release is the program's version", '<release version="%s"' % a.version in text)
        info = ET.fromstring(text)
        c.check(what + ": AppStream id and licence", info.findtext("id") == a.app_id and
                info.findtext("project_license") == "MIT" and
                info.find("launchable").text == a.app_id + ".desktop")
        homepage = [u.text for u in info.findall("url") if u.get("type") == "homepage"]
        c.check(what + ": AppStream homepage only when one is configured",
                homepage == ([a.homepage] if a.homepage else []), str(homepage))
        shots = [os.path.basename(i.text) for i in info.iter("image")]
        named = shots if a.screenshots_url else [n for n in a.screenshots.replace(";", " ").split()
                                                 if n + ".png" in text]
        c.check(what + ": AppStream names the shipped screenshots",
                [n.replace(".png", "") for n in named] == a.screenshots.replace(";", " ").split(), str(named))
        c.check(what + ": no made-up address", ".example" not in text)
        if c.tool("appstreamcli", what + ": appstreamcli validate"):
            res = subprocess.run(["appstreamcli", "validate", "--no-net", metainfo], capture_output=True, text=True)
            c.check(what + ": appstreamcli validate, no errors or warnings",
                    res.returncode == 0 and not reported(res.stdout + res.stderr, "EW"), res.stdout + res.stderr)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--cmake", required=True)
    ap.add_argument("--cpack", required=True)
    ap.add_argument("--app-id", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--icon-sizes", required=True)
    ap.add_argument("--program-dir", required=True)
    ap.add_argument("--maintainer", required=True)
    ap.add_argument("--homepage", default="")
    ap.add_argument("--screenshots", required=True)
    ap.add_argument("--screenshots-url", default="")
    a = ap.parse_args()
    c = Checks()
    with tempfile.TemporaryDirectory(prefix="lumi-install-") as tmp:
        os.chmod(tmp, 0o755)  # the other user must reach what is inside
        prefix = os.path.join(tmp, "prefix")
        res = subprocess.run([a.cmake, "--install", a.build, "--prefix", prefix], capture_output=True, text=True,
                             preexec_fn=lambda: os.umask(0o077))
        if c.check("cmake --install under umask 077", res.returncode == 0, res.stdout + res.stderr):
            check_tree(c, a, prefix, "install")
            program = os.path.join(prefix, a.program_dir, "lumi")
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
            for field in ("Package", "Version", "Depends", "Section", "Maintainer", "Homepage", "Description"):
                out = subprocess.run(["dpkg-deb", "-f", deb, field], capture_output=True, text=True)
                fields[field] = out.stdout.strip()
            c.check("package name and version",
                    fields["Package"] == "lumi-supermarket" and fields["Version"] == a.version, str(fields))
            c.check("package section, maintainer and homepage",
                    fields["Section"] == "games" and fields["Maintainer"] == a.maintainer and
                    fields["Homepage"] == a.homepage, str(fields))
            c.check("package description without a stray list separator", fields["Description"] and
                    not re.search(r";\S", fields["Description"]) and ".example" not in fields["Description"],
                    fields["Description"])
            depends = fields["Depends"]
            for lib in ("libsdl2-2.0-0", "libsdl2-image", "libsdl2-mixer", "libsdl2-ttf", "libbox2d",
                        "libgl1-mesa-dri"):
                c.check("the package depends on " + lib, lib in depends, depends)
            listing = subprocess.run(["dpkg-deb", "-c", deb], capture_output=True, text=True).stdout.splitlines()
            private = [ln for ln in listing if ln[7] != "r"]
            c.check("every file of the package readable by everyone", listing and not private, "\n".join(private[:5]))
            c.check("the package holds the program and the pack",
                    any(ln.endswith("./usr/%s/lumi" % a.program_dir) for ln in listing) and
                    any(ln.endswith("./usr/share/lumi-supermarket/.asset-pack-files") for ln in listing))
            if c.tool("lintian", "lintian"):
                res = subprocess.run(["lintian", "--fail-on", "error,warning", deb], capture_output=True, text=True)
                c.check("lintian: no errors or warnings",
                        res.returncode == 0 and not reported(res.stdout + res.stderr, "EW"), res.stdout + res.stderr)
            if shutil.which("apt-get"):
                res = subprocess.run(["apt-get", "install", "-s", "-q", deb], capture_output=True, text=True)
                c.check("apt accepts the package (simulated install)", res.returncode == 0,
                        res.stdout[-1500:] + res.stderr[-1500:])
            root = os.path.join(tmp, "debroot")
            res = subprocess.run(["dpkg-deb", "-x", deb, root], capture_output=True, text=True)
            if c.check("the package unpacks", res.returncode == 0, res.stderr):
                os.chmod(root, 0o755)
                check_tree(c, a, os.path.join(root, "usr"), "package")
                program = os.path.join(root, "usr", a.program_dir, "lumi")
                if c.tool("readelf", "the packaged program is stripped"):
                    sections = subprocess.run(["readelf", "-S", "-W", program], capture_output=True, text=True).stdout
                    c.check("the packaged program is stripped", ".text" in sections and ".symtab" not in sections
                            and ".debug_" not in sections)
                if c.tool("appstreamcli", "appstreamcli validate-tree"):
                    res = subprocess.run(["appstreamcli", "validate-tree", "--no-net", root], capture_output=True,
                                         text=True)
                    c.check("appstreamcli validate-tree of the package, no errors or warnings",
                            res.returncode == 0 and not reported(res.stdout + res.stderr, "EW"),
                            res.stdout + res.stderr)
                play(c, "unpacked from the package, as another user", program, os.path.join(tmp, "play-deb"))
    for f in c.skipped:
        print("SKIP " + f)
    for f in c.failed:
        print("FAIL " + f)
    print("%d passed, %d failed" % (c.passed, len(c.failed)))
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
