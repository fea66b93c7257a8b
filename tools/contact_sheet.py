#!/usr/bin/python3
"""The contact sheet: every activity played headless from the hub (a customer seated where the
station needs one), one image per activity with its start, mid-play and end frames side by side,
plus the title, the hub and both completion overlays.

The plays are the activity tests that go from the hub to the end and back: run with
LUMI_CONTACT_SHEET set, their driver writes a frame every half second of game time
(tests/support/game_driver.h); this script runs them and lays the frames out.

    /usr/bin/python3 tools/contact_sheet.py --build build --out build/contact_sheet
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

import cairo

# (image name, the test that plays it from the hub, the screens it shows in order)
PLAYS = [
    ("02_trolley_yard", "TrolleyYard.MissThenPlaceAllSevenThenOverlayThenYesBackToHub", ["Trolly_view"]),
    ("03_produce", "Produce.FromTheHubAlongThreePagesFiveListedGoodsTheOverlayAndBackToTheHub",
     ["Vegetable"]),
    ("04_weighing", "Weighing.FromTheHubFourFruitsTheOverlayAndBackToTheHub", ["Weight_View"]),
    ("05_checkout", "Checkout.FromTheHubScanPayDeliverTheBillAndYesBackToTheHub", ["BuyingView"]),
    ("06_cash_collection", "Checkout.FromTheHubScanPayDeliverTheBillAndYesBackToTheHub", ["payment_collection"]),
    ("07_chocolate", "ChocolateTest.FromTheHubThreeScoopsThenTheClosedBagToTheCustomerAndBackToTheHub", None),
    ("08_coffee", "CoffeeTest.FromTheHubBrewMilkSugarACookieAndTheCupThenYesBackToTheHub", None),
    ("09_floor_cleaning", "FloorCleaning.FromThePuddleToTheOverlayOnceAndBackToAHubWithoutIt", None),
    ("10_waste_sorting", "WasteSorting.FromTheYellowCharacterOneWrongThenAllFourteenToTheOverlayAndBack", None),
    ("11_storeroom", "Storeroom.PlayedFromTheHubWithALiftADragAndAHandCarryThenBackToTheHub", None),
    ("12_going_home", "GoingHome.PlayedFromTheHubSlowlyWithASecondFingerIgnoredThenBackToTheHub", None),
]
# plays that hold a completion overlay up longer than the trips do (they leave it at once)
OVERLAY_PLAYS = ["Snow.FallsInsideTheWindowAndShowsOverTheCelebration"]
FRONT = {"Main_Screen", "Level_Screen", "SplashScreen", "Scene", "none"}
OVERLAYS = ("complated_screen", "complated_screen_2")
START_AFTER = 3.0  # seconds into an activity: its opening lock over, its first hint showing
SCALE = 0.5
FRAME_RE = re.compile(r"^(\d+\.\d+)(?: (\S+))?\.png$")


def frames_of(folder):
    """[(time, overlay or "", path)] of one screen's frames, in time order."""
    out = []
    for name in os.listdir(folder) if os.path.isdir(folder) else []:
        m = FRAME_RE.match(name)
        if m:
            out.append((float(m.group(1)), m.group(2) or "", os.path.join(folder, name)))
    return sorted(out)


def sheet(path, title, shots):
    """One row of frames, each under a caption, written as PNG."""
    pics = [cairo.ImageSurface.create_from_png(p) for _, p in shots]
    w = max(int(p.get_width() * SCALE) for p in pics)
    h = max(int(p.get_height() * SCALE) for p in pics)
    gap, head, cap = 12, 44, 30
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, gap + len(pics) * (w + gap), head + cap + h + gap)
    ctx = cairo.Context(surf)
    ctx.set_source_rgb(0.16, 0.17, 0.2)
    ctx.paint()
    ctx.select_font_face("Liberation Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    ctx.set_source_rgb(1, 1, 1)
    ctx.set_font_size(24)
    ctx.move_to(gap, 30)
    ctx.show_text(title)
    ctx.set_font_size(16)
    for i, ((caption, _), pic) in enumerate(zip(shots, pics)):
        x = gap + i * (w + gap)
        ctx.set_source_rgb(0.85, 0.88, 0.92)
        ctx.move_to(x, head + 18)
        ctx.show_text(caption)
        ctx.save()
        ctx.translate(x, head + cap)
        ctx.scale(SCALE, SCALE)
        ctx.set_source_surface(pic, 0, 0)
        ctx.paint()
        ctx.restore()
    surf.write_to_png(path)


def start_mid_end(frames):
    first = frames[0][0]
    start = next((f for f in frames if f[0] >= first + START_AFTER), frames[0])
    end = frames[-1]
    mid_time = (start[0] + end[0]) / 2
    mid = min(frames, key=lambda f: abs(f[0] - mid_time))
    return [("start %.1f s" % start[0], start[2]), ("mid-play %.1f s" % mid[0], mid[2]),
            ("end %.1f s%s" % (end[0], " (%s)" % end[1] if end[1] else ""), end[2])]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default="build", help="the build folder (holds tests/game_tests)")
    ap.add_argument("--out", default="build/contact_sheet", help="where the images go")
    args = ap.parse_args()
    binary = os.path.join(args.build, "tests", "game_tests")
    if not os.access(binary, os.X_OK):
        sys.exit("contact_sheet: no test program at %s: build the project first" % binary)
    raw = os.path.join(args.out, "frames")
    shutil.rmtree(raw, ignore_errors=True)
    os.makedirs(raw)
    tests = sorted({t for _, t, _ in PLAYS} | set(OVERLAY_PLAYS))
    env = dict(os.environ, LUMI_CONTACT_SHEET=os.path.abspath(raw), SDL_VIDEODRIVER="offscreen",
               SDL_AUDIODRIVER="dummy")
    run = subprocess.run([binary, "--gtest_filter=" + ":".join(tests)], env=env)
    if run.returncode != 0:
        print("contact_sheet: some plays failed (above); their images show how far they got", file=sys.stderr)

    missing = []
    overlays = {}
    for image, test, screens in PLAYS:
        folder = os.path.join(raw, test)
        if not os.path.isdir(folder):
            missing.append(test)
            continue
        if screens is None:
            screens = [s for s in sorted(os.listdir(folder)) if s not in FRONT]
        frames = sorted(f for s in screens for f in frames_of(os.path.join(folder, s)))
        if not frames:
            missing.append("%s (%s)" % (test, ", ".join(screens)))
            continue
        sheet(os.path.join(args.out, image + ".png"), "%s: %s" % (image[3:].replace("_", " "), " / ".join(screens)),
              start_mid_end(frames))
    # the title before Play, and the hub with a customer at the till just before the checkout came
    _, test, screens = next(play for play in PLAYS if play[0] == "05_checkout")
    came = min((f[0] for s in screens for f in frames_of(os.path.join(raw, test, s))), default=None)
    for image, screen in (("00_title", "Main_Screen"), ("01_hub", "Level_Screen")):
        before = [f for f in frames_of(os.path.join(raw, test, screen)) if came is not None and f[0] < came]
        if before:
            sheet(os.path.join(args.out, image + ".png"), screen, [("%.1f s" % before[-1][0], before[-1][2])])
        else:
            missing.append(screen)
    # each overlay at the moment it had been up longest in any play
    for test in [t for _, t, _ in PLAYS] + OVERLAY_PLAYS:
        folder = os.path.join(raw, test)
        for screen in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            for name in OVERLAYS:
                shown = [f for f in frames_of(os.path.join(folder, screen)) if f[1] == name]
                if shown and (name not in overlays or shown[-1][0] - shown[0][0] > overlays[name][0]):
                    overlays[name] = (shown[-1][0] - shown[0][0], shown[-1])
    if overlays:
        sheet(os.path.join(args.out, "13_overlays.png"), "completion overlays",
              [("%s, up %.1f s" % (name, held), f[2]) for name, (held, f) in sorted(overlays.items())])
    for name in OVERLAYS:
        if name not in overlays:
            missing.append(name)
    if missing:
        sys.exit("contact_sheet: no frames of " + "; ".join(missing))
    print("contact sheet in", args.out)


if __name__ == "__main__":
    main()
