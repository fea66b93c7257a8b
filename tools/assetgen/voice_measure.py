"""Measurements of a spoken line, shared by the generator (which levels each line by them) and
the pack check (which holds every generated line to them).

All of them work on mono float samples in -1..1:
- the fundamental per 10 ms frame by normalised autocorrelation, refined between lags;
- the pitch movement: the median change of the fundamental from one voiced frame to the next;
- the speech level: RMS over the frames that carry speech (the pauses between words left out,
  so a line with long pauses is not made louder than one without);
- the peak, clipped samples and the silence at either end.
"""
import subprocess
import wave

import numpy as np

FRAME = 0.010  # seconds between pitch frames
WINDOW = 0.040  # seconds of signal each frame looks at
F0_MIN, F0_MAX = 70.0, 600.0
VOICED = 0.55  # normalised autocorrelation a frame needs to count as voiced
SPEECH_GATE_DB = 30.0  # frames this far below the loudest frame are pauses, not speech
EDGE_GATE_DB = 40.0  # the line starts and ends where a frame comes this close to the loudest
CLIP = 0.999  # |sample| at or above this counts as clipped


def read_wav(path):
    """(samples, rate) of a 16-bit PCM WAV file, channels averaged."""
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            raise ValueError("%s: only 16-bit PCM is read here" % path)
        rate, channels = w.getframerate(), w.getnchannels()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64)
    if channels > 1:
        data = data.reshape(-1, channels).mean(axis=1)
    return data / 32768.0, rate


def decode(path, rate=22050):
    """Samples of any file sox reads (MP3 included), as mono at `rate`."""
    res = subprocess.run(["sox", "-D", path, "-t", "raw", "-e", "signed-integer", "-b", "16",
                          "-c", "1", "-r", str(rate), "-"], capture_output=True, check=True)
    return np.frombuffer(res.stdout, dtype="<i2").astype(np.float64) / 32768.0, rate


def _frames(x, rate, length):
    hop, n = int(round(FRAME * rate)), int(round(length * rate))
    if len(x) < n:
        return np.zeros((0, n)), hop
    count = 1 + (len(x) - n) // hop
    idx = np.arange(n)[None, :] + hop * np.arange(count)[:, None]
    return x[idx], hop


def _db(v):
    return 20.0 * np.log10(np.maximum(v, 1e-9))


def frame_levels(x, rate):
    """RMS (dBFS) of each 10 ms frame."""
    frames, _ = _frames(x, rate, FRAME)
    if not len(frames):
        return np.zeros(0)
    return _db(np.sqrt(np.mean(frames ** 2, axis=1)))


def pitch_track(x, rate):
    """Fundamental (Hz) of each 10 ms frame, 0 where the frame is unvoiced or a pause."""
    frames, _ = _frames(x, rate, WINDOW)
    if not len(frames):
        return np.zeros(0)
    frames = frames - frames.mean(axis=1, keepdims=True)
    frames = frames * np.hanning(frames.shape[1])[None, :]
    energy = np.sqrt(np.mean(frames ** 2, axis=1))
    loud = energy >= energy.max() * 10 ** (-SPEECH_GATE_DB / 20.0)
    n = frames.shape[1]
    size = 1 << int(np.ceil(np.log2(2 * n)))
    spectrum = np.fft.rfft(frames, size, axis=1)
    ac = np.fft.irfft(spectrum * np.conj(spectrum), size, axis=1)[:, :n]
    # divide by the window's own autocorrelation so long lags are not favoured less
    wac = np.fft.irfft(np.abs(np.fft.rfft(np.hanning(n), size)) ** 2, size)[:n]
    ac = ac / np.maximum(ac[:, :1], 1e-12) / np.maximum(wac / wac[0], 1e-3)[None, :]
    lo, hi = int(rate / F0_MAX), min(n - 2, int(rate / F0_MIN))
    f0 = np.zeros(len(frames))
    for i in np.nonzero(loud)[0]:
        seg = ac[i, lo:hi + 1]
        best = seg.max()
        if best < VOICED:
            continue
        # the shortest lag whose peak comes close to the best one: avoids halving the pitch
        peaks = np.nonzero((seg[1:-1] >= seg[:-2]) & (seg[1:-1] > seg[2:]) & (seg[1:-1] >= 0.9 * best))[0] + 1
        k = int(peaks[0]) if len(peaks) else int(np.argmax(seg))
        if 0 < k < len(seg) - 1:
            a, b, c = seg[k - 1], seg[k], seg[k + 1]
            den = a - 2 * b + c
            shift = 0.5 * (a - c) / den if den else 0.0
        else:
            shift = 0.0
        f0[i] = rate / (lo + k + shift)
    return f0


def measure_level(x, rate):
    """Speech level (dBFS): RMS over the 10 ms frames within SPEECH_GATE_DB of the loudest."""
    frames, _ = _frames(x, rate, FRAME)
    if not len(frames):
        return -180.0
    power = np.mean(frames ** 2, axis=1)
    speech = _db(np.sqrt(power)) >= _db(np.sqrt(power.max())) - SPEECH_GATE_DB
    return float(_db(np.sqrt(np.mean(power[speech]))))


def measure(x, rate):
    """Everything the pack check holds a line to, as a dict."""
    levels = frame_levels(x, rate)
    top = levels.max() if len(levels) else -180.0
    level = measure_level(x, rate)
    edge = np.nonzero(levels >= top - EDGE_GATE_DB)[0]
    lead = edge[0] * FRAME if len(edge) else len(x) / rate
    tail = max(0.0, len(x) / rate - (edge[-1] + 1) * FRAME) if len(edge) else len(x) / rate
    f0 = pitch_track(x, rate)
    voiced = f0[f0 > 0]
    pairs = (f0[1:] > 0) & (f0[:-1] > 0)
    steps = np.abs(f0[1:][pairs] / f0[:-1][pairs] - 1.0)
    # a jump of more than a fifth between neighbouring frames is a tracking slip, not intonation
    steps = steps[steps < 0.2]
    return {
        "seconds": len(x) / float(rate),
        "f0": float(np.median(voiced)) if len(voiced) else 0.0,
        "voiced_share": float(len(voiced)) / max(1, len(f0)),
        "movement": float(np.median(steps)) if len(steps) else 0.0,
        "level_db": float(level),
        "peak_db": float(_db(np.max(np.abs(x)))) if len(x) else -180.0,
        "clipped": int(np.count_nonzero(np.abs(x) >= CLIP)),
        "lead": float(lead),
        "tail": float(tail),
    }
