#!/usr/bin/env python3
"""The voice generator on its own: each speaker lands in the range the pack check holds it to, a
cheer is quicker, higher and brighter than the same words as an instruction, a sentence cannot
reach outside the festival string it is quoted into, and a missing festival or voice stops the
build with a message that says what to install. Closes with "N passed, N failed"."""
import os
import sys
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools"))
sys.path.insert(0, HERE)
from assetgen import voice_measure, voices  # noqa: E402
from check_pack import VOICE_RANGES, MIN_MOVEMENT, MAX_EDGE_SILENCE  # noqa: E402

results = []


def check(label, cond, detail=""):
    results.append(cond)
    print("%s %s%s" % ("ok  " if cond else "FAIL", label, "" if cond else ": " + detail))


def say(tmp, entry, name="line.mp3"):
    out = os.path.join(tmp, name)
    voices.speak(dict(entry, name=name, kind="voice"), out)
    x, rate = voice_measure.decode(out)
    return voice_measure.measure(x, rate), x, rate


def brightness(x, rate):
    """Share of the energy above 2 kHz."""
    spectrum = np.abs(np.fft.rfft(x)) ** 2
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    return spectrum[freqs > 2000].sum() / spectrum.sum()


def raises(fn, words):
    try:
        fn()
    except Exception as exc:  # the message is what is checked
        return all(w in str(exc) for w in words), str(exc)
    return False, "no error"


def main():
    with tempfile.TemporaryDirectory() as tmp:
        sentence = "Thank you so much for your help!"
        # every speaker the generator knows, with the sentence a new line would bring
        for speaker in sorted(voices.SPEAKERS):
            m, _, _ = say(tmp, {"sentence": sentence, "speaker": speaker})
            lo, hi = VOICE_RANGES[speaker]
            check("%s speaks at %.0f Hz (%.0f-%.0f)" % (speaker, m["f0"], lo, hi), lo <= m["f0"] <= hi)
            check("%s's intonation moves %.2f%% a frame" % (speaker, 100 * m["movement"]),
                  m["movement"] >= MIN_MOVEMENT)
            check("%s's line is unclipped, %.2f s / %.2f s quiet at the ends" % (speaker, m["lead"], m["tail"]),
                  m["clipped"] == 0 and max(m["lead"], m["tail"]) <= MAX_EDGE_SILENCE)

        plain, px, prate = say(tmp, {"sentence": "You did a perfect job!"})
        cheer, cx, crate = say(tmp, {"sentence": "You did a perfect job!", "mood": "cheer"})
        check("a cheer is quicker (%.2f s, instruction %.2f s)" % (cheer["seconds"], plain["seconds"]),
              cheer["seconds"] < plain["seconds"])
        check("a cheer is higher (%.0f Hz, instruction %.0f Hz)" % (cheer["f0"], plain["f0"]),
              cheer["f0"] > plain["f0"])
        check("a cheer is brighter", brightness(cx, crate) > brightness(px, prate))
        check("a cheer and an instruction share one level (%.1f, %.1f dBFS)" % (cheer["level_db"], plain["level_db"]),
              abs(cheer["level_db"] - plain["level_db"]) <= 0.5)

        # quotes and backslashes stay words: nothing after them runs as festival code
        marker = os.path.join(tmp, "ran")
        odd = 'Say "cheese" \\ now!") (system "touch %s") ("' % marker
        try:
            m, _, _ = say(tmp, {"sentence": odd}, "odd.mp3")
            spoken, detail = m["seconds"] > 1.0, "%.2f s long" % m["seconds"]
        except RuntimeError as exc:
            spoken, detail = False, str(exc)
        check("a sentence with quotes is spoken as words", spoken and not os.path.exists(marker), detail)

        ok, msg = raises(lambda: say(tmp, {"sentence": "Hi!", "speaker": "robot"}), ["robot", "lumi"])
        check("an unknown speaker is named with the known ones", ok, msg)
        ok, msg = raises(lambda: say(tmp, {"sentence": "Hi!", "mood": "sleepy"}), ["sleepy", "cheer"])
        check("an unknown mood is named with the known ones", ok, msg)

        voice = voices.VOICE
        voices.VOICE = "cmu_us_nobody_hts"
        try:
            ok, msg = raises(lambda: say(tmp, {"sentence": "Hi!"}), ["cmu_us_nobody_hts", "festvox-us-slt-hts"])
        finally:
            voices.VOICE = voice
        check("a missing voice stops the build and says what to install", ok, msg)

        path = os.environ.get("PATH", "")
        os.environ["PATH"] = tmp  # no festival here
        try:
            ok, msg = raises(lambda: voices._festival("Hi!", 1.0, tmp), ["festival", "install"])
        finally:
            os.environ["PATH"] = path
        check("a missing festival stops the build and says what to install", ok, msg)

    print("%d passed, %d failed" % (sum(results), len(results) - sum(results)))
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
