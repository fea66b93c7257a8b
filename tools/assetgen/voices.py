"""Voice lines: festival's HTS voice speaks each sentence, then the line is shaped into the
character who says it and levelled with every other line.

Shaping, for each line:
1. festival (cmu_us_slt_arctic_hts) speaks the sentence at the character's and the mood's rate;
2. sox bends the pitch, tempo kept, so the line's median fundamental lands on the character's
   and its intonation swings wider (children's speech moves more than an adult's);
3. the spectral envelope is moved back so the formants rise only by the character's own factor
   (a child's voice is higher in pitch far more than in its resonances: shifting both alike
   sounds like a sped-up tape);
4. sox colours it (cheers brighter), the silence at both ends is cut to a short margin, and the
   line is brought to one speech level with a soft ceiling below full scale.

Everything is deterministic: the same sentence and settings give the same samples.
"""
import collections
import os
import subprocess
import tempfile
import wave

import numpy as np

from . import sound
from . import voice_measure as vm

VOICE = "cmu_us_slt_arctic_hts"
PACKAGES = "festival and festvox-us-slt-hts"

# f0: the line's median fundamental (Hz), None to keep the voice's own; formant: how far the
# resonances rise; rate: speaking rate (1 is the voice's own); treble: dB at 3 kHz; expand: how
# much wider the intonation swings than the voice's own (children's speech moves more).
Speaker = collections.namedtuple("Speaker", "f0 formant rate treble expand")
SPEAKERS = {
    "lumi": Speaker(285.0, 1.17, 1.0, 2.0, 0.6),
    "girl": Speaker(295.0, 1.20, 1.04, 2.0, 0.6),
    "boy": Speaker(262.0, 1.10, 1.0, 0.0, 0.5),
    "van": Speaker(125.0, 0.86, 0.95, 0.0, 0.3),  # the van speaks as a grown man
    "grownup": Speaker(None, 1.0, 0.95, 0.0, 0.0),  # a calm adult woman, the voice as it comes
}
# Cheers are quicker, a little higher, brighter and livelier than instructions.
Mood = collections.namedtuple("Mood", "rate pitch treble expand")
MOODS = {
    "instruction": Mood(1.0, 1.0, 0.0, 1.0),
    "cheer": Mood(1.12, 1.07, 3.0, 1.4),
}
BEND_FRAMES = 4  # pitch frames per bend: the contour is followed every 40 ms

LEVEL_DB = -16.0  # speech level of every line (see voice_measure)
CEILING = 10 ** (-1.5 / 20.0)  # no sample goes above this (MP3 decoding may overshoot a little)
KNEE = 10 ** (-5.0 / 20.0)  # the soft ceiling starts bending here
# Seconds of quiet kept before and after the speech. A decoded MP3 starts with about 75 ms of
# the encoder's own quiet and may lose the last frame's worth of samples, so the end keeps more.
LEAD, TAIL = 0.03, 0.08


def _scheme_string(text):
    """`text` as a Scheme string literal: quotes and backslashes stay characters of the text."""
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def festival_script(sentence, rate, wav):
    """A festival script that says `sentence` into `wav`."""
    return ("(voice_%s)\n"
            "(set! hts_engine_params (append %s::hts_engine_params '((\"-r\" %.4f))))\n"
            "(utt.save.wave (SynthText %s) %s 'riff)\n"
            % (VOICE, VOICE, rate, _scheme_string(sentence), _scheme_string(wav)))


def _festival(sentence, rate, tmp):
    wav = os.path.join(tmp, "spoken.wav")
    script = os.path.join(tmp, "say.scm")
    with open(script, "w") as f:
        f.write(festival_script(sentence, rate, wav))
    try:
        res = subprocess.run(["festival", "-b", script], capture_output=True, text=True)
    except FileNotFoundError:
        raise RuntimeError("festival is not installed (install %s)" % PACKAGES) from None
    if "unbound variable" in res.stderr and VOICE in res.stderr:
        raise RuntimeError("festival has no voice %s (install %s)" % (VOICE, PACKAGES))
    if res.returncode != 0 or not os.path.isfile(wav):
        raise RuntimeError("festival failed on %r: %s" % (sentence, res.stderr.strip()[:200]))
    return wav


def _write_wav(path, x, rate):
    data = np.round(np.clip(x, -1.0, 32767 / 32768.0) * 32768.0).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(data.tobytes())


def move_formants(x, rate, factor):
    """Rescales the spectral envelope along frequency by `factor` (below 1 lowers the
    resonances), keeping the harmonics where they are: each short frame's spectrum is multiplied
    by its own envelope read at `1 / factor` times the frequency over its envelope read in place."""
    if abs(factor - 1.0) < 1e-3 or len(x) < 1024:
        return x
    n, hop = 1024, 256
    # the envelope keeps quefrencies under ~1.4 ms, below any child's pitch period
    lifter = int(rate / 700)
    win = np.hanning(n + 1)[:n]
    pad = np.concatenate([np.zeros(n), x, np.zeros(n)])
    out = np.zeros_like(pad)
    norm = np.zeros_like(pad)
    bins = np.arange(n // 2 + 1)
    src = np.minimum(bins / factor, n // 2)
    for start in range(0, len(pad) - n, hop):
        frame = pad[start:start + n] * win
        spectrum = np.fft.rfft(frame)
        logmag = np.log(np.abs(spectrum) + 1e-9)
        cep = np.fft.irfft(logmag, n)
        cep[lifter:n - lifter] = 0.0
        env = np.fft.rfft(cep, n).real
        gain = np.clip(np.interp(src, bins, env) - env, -2.5, 2.5)  # at most ~22 dB either way
        out[start:start + n] += np.fft.irfft(spectrum * np.exp(gain), n) * win
        norm[start:start + n] += win * win
    return (out / np.maximum(norm, 1e-3))[n:n + len(x)]


def trim(x, rate):
    """Cuts the quiet at both ends to LEAD and TAIL (the game times lines by their length),
    with short fades so the cut makes no click."""
    levels = vm.frame_levels(x, rate)
    if not len(levels):
        return x
    loud = np.nonzero(levels >= levels.max() - vm.EDGE_GATE_DB)[0]
    hop = int(round(vm.FRAME * rate))
    a = max(0, loud[0] * hop - int(LEAD * rate))
    b = min(len(x), (loud[-1] + 1) * hop + int(TAIL * rate))
    y = x[a:b].copy()
    fade = min(len(y) // 2, int(0.005 * rate))
    if fade:
        ramp = np.linspace(0.0, 1.0, fade)
        y[:fade] *= ramp
        y[-fade:] *= ramp[::-1]
    return y


def soft_ceiling(x):
    """Leaves everything under KNEE alone and bends what is above it smoothly under CEILING."""
    a = np.abs(x)
    over = a > KNEE
    y = x.copy()
    room = CEILING - KNEE
    y[over] = np.sign(x[over]) * (KNEE + room * np.tanh((a[over] - KNEE) / room))
    return y


def level(x, rate):
    """Brings the speech level to LEVEL_DB; the soft ceiling takes the peaks, so the gain is
    found again a few times to land on the level after it."""
    gain = 1.0
    for _ in range(4):
        y = soft_ceiling(x * gain)
        got = vm.measure_level(y, rate)
        gain *= 10 ** ((LEVEL_DB - got) / 20.0)
    return soft_ceiling(x * gain)


def settings(entry):
    """(speaker, mood, rate) of a line: without a speaker it is Lumi's, without a mood an
    instruction."""
    name = entry.get("speaker", "lumi")
    mood = entry.get("mood", "instruction")
    if name not in SPEAKERS:
        raise ValueError("unknown speaker %r (known: %s)" % (name, ", ".join(sorted(SPEAKERS))))
    if mood not in MOODS:
        raise ValueError("unknown mood %r (known: %s)" % (mood, ", ".join(sorted(MOODS))))
    speaker, m = SPEAKERS[name], MOODS[mood]
    # a line the game follows with another after a fixed time says so with its own rate
    return speaker, m, entry.get("rate", speaker.rate * m.rate)


def bends(f0, shift_cents, expand):
    """sox `bend` triples (gap, cents, length) that move the whole line by `shift_cents` and widen
    its intonation: every voiced frame's distance (in cents) from the line's median becomes
    (1 + expand) times as large. `f0` is the line's pitch track (0 where unvoiced), with at
    least one voiced frame."""
    voiced = np.nonzero(f0 > 0)[0]
    cents = np.zeros(len(f0))
    cents[voiced] = 1200 * np.log2(f0[voiced] / np.median(f0[voiced]))
    # through unvoiced stretches the contour runs straight, then it is smoothed over 50 ms
    cents = np.interp(np.arange(len(f0)), voiced, cents[voiced])
    cents = np.convolve(np.pad(cents, 2, mode="edge"), np.ones(5) / 5, mode="valid")
    # frame i is centred at i * FRAME + WINDOW / 2; the first triple reaches frame 0's centre
    out, gap, at = [], 0.0, shift_cents + expand * cents[0]
    if abs(at) >= 0.5:
        out.append("0,%.1f,%.3f" % (at, vm.WINDOW / 2))
    else:
        gap, at = vm.WINDOW / 2, 0.0
    for i in range(BEND_FRAMES, len(cents), BEND_FRAMES):
        step = shift_cents + expand * cents[i] - at
        length = BEND_FRAMES * vm.FRAME
        if abs(step) < 0.5:  # sox refuses a bend of nothing
            gap += length
            continue
        out.append("%.3f,%.1f,%.3f" % (gap, step, length))
        at, gap = at + step, 0.0
    return out


def speak(entry, out):
    speaker, mood, rate = settings(entry)
    with tempfile.TemporaryDirectory() as tmp:
        spoken = _festival(entry["sentence"], rate, tmp)
        x, r = vm.read_wav(spoken)
        f0 = vm.pitch_track(x, r)
        if not np.any(f0 > 0):
            raise RuntimeError("no voiced speech found in %r" % entry["sentence"])
        median = float(np.median(f0[f0 > 0]))
        shift = mood.pitch * (speaker.f0 / median if speaker.f0 else 1.0)
        shifted = os.path.join(tmp, "shifted.wav")
        triples = bends(f0, 1200 * np.log2(shift), speaker.expand * mood.expand)
        sound._run(["sox", "-R", "-D", spoken, "-r", str(sound.RATE), shifted]
                   + (["bend", "-f", "80"] + triples if triples else []))
        x, r = vm.read_wav(shifted)
        x = move_formants(x, r, speaker.formant / shift)
        formed = os.path.join(tmp, "formed.wav")
        _write_wav(formed, x / max(1e-9, np.max(np.abs(x))) * 0.5, r)
        coloured = os.path.join(tmp, "coloured.wav")
        sound._run(["sox", "-R", "-D", formed, coloured, "highpass", "70",
                    "treble", "%.1f" % (speaker.treble + mood.treble), "3000"])
        x, r = vm.read_wav(coloured)
        final = os.path.join(tmp, "voice.wav")
        _write_wav(final, level(trim(x, r), r), r)
        sound._encode(final, out)
