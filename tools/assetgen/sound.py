"""Voice lines (festival, see voices.py), effects and music (sox), all encoded to MP3 by lame.

Every external call uses fixed options so the same manifest gives the same bytes: sox runs with
-R (repeatable: fixed seeds, fixed header stamps) and -D (no dither), lame writes no ID3 tag.
"""
import os
import subprocess
import tempfile

RATE = 22050


def _run(cmd):
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def _encode(wav, out):
    # Constant bit rate, mono, no tag: lame's output depends only on the samples.
    _run(["lame", "--quiet", "-b", "64", "-m", "m", "--noreplaygain", "--resample", "22.05",
          wav, out])


def voice(entry, out):
    from . import voices
    voices.speak(entry, out)


def _synth(tmp, chains, name="fx.wav", post=()):
    """chains: list of sox effect chains (lists of words), rendered one after the other."""
    path = os.path.join(tmp, name)
    cmd = ["sox", "-R", "-D", "-n", "-r", str(RATE), "-c", "1", path]
    for i, chain in enumerate(chains):
        if i:
            cmd.append(":")
        cmd.extend(str(w) for w in chain if w != "")
    _run(cmd)
    if post:
        fixed = os.path.join(tmp, "post_" + name)
        _run(["sox", "-R", "-D", path, fixed] + [str(w) for w in post])
        return fixed
    return path


def effect(entry, out):
    with tempfile.TemporaryDirectory() as tmp:
        layers = entry["layers"]
        paths = [_synth(tmp, layer["chains"], "layer%d.wav" % i, layer.get("post", ()))
                 for i, layer in enumerate(layers)]
        wav = os.path.join(tmp, "mix.wav")
        if len(paths) == 1:
            _run(["sox", "-R", "-D", paths[0], wav, "norm", str(entry.get("level", -3))])
        else:
            _run(["sox", "-R", "-D", "-m"] + paths + [wav, "norm", str(entry.get("level", -3))])
        _encode(wav, out)


NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def _freq(note):
    name, octave = note[:-1], int(note[-1])
    semis = NOTE_NAMES[name[0]] + (1 if name.endswith("#") else 0) - (1 if name.endswith("b") else 0)
    return 440.0 * 2 ** ((semis + 12 * (octave + 1) - 69) / 12.0)


def _voice_chains(notes, beat, wave, gain):
    chains = []
    for note, beats in notes:
        d = beat * beats
        if note == "R":
            chains.append(["synth", "%.4f" % d, "sine", "100", "vol", "0"])
        else:
            chains.append(["synth", "%.4f" % d, wave, "%.3f" % _freq(note),
                           "fade", "q", "0.01", "%.4f" % d, "%.4f" % min(d * 0.6, 0.25),
                           "vol", str(gain)])
    return chains


def music(entry, out):
    """A short loop: melody over a bass line, both written as (note, beats) pairs."""
    beat = 60.0 / entry["tempo"]
    with tempfile.TemporaryDirectory() as tmp:
        parts = []
        for i, part in enumerate(entry["parts"]):
            notes = [(n.split(":")[0], float(n.split(":")[1])) for n in part["notes"].split()]
            parts.append(_synth(tmp, _voice_chains(notes, beat, part["wave"], part["gain"]),
                                "part%d.wav" % i))
        wav = os.path.join(tmp, "mix.wav")
        _run(["sox", "-R", "-D", "-m"] + parts + [wav, "reverb", "20", "norm", "-4"])
        _encode(wav, out)
