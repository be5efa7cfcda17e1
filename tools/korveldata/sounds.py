"""Tone descriptions (.tone) written as WAVs, music descriptions (.music) encoded as Ogg Vorbis."""

import math
import re
import shutil
import struct
import subprocess
from fractions import Fraction


class ToneError(Exception):
    pass


TONE_RATE = 22050
WAVES = ("sine", "square", "triangle", "saw", "bell")
NOTE_STEPS = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def _wave_value(wave, phase, position):
    """One sample of a waveform at phase (cycles) and position (0..1 through the note)."""
    cycle = phase % 1.0
    if wave == "square":
        return 1.0 if cycle < 0.5 else -1.0
    if wave == "triangle":
        return 4.0 * cycle - 1.0 if cycle < 0.5 else 3.0 - 4.0 * cycle
    if wave == "saw":
        return 2.0 * cycle - 1.0
    if wave == "bell":
        # A struck sound: the fundamental and a quieter octave, dying away.
        return (math.sin(2 * math.pi * phase) + 0.3 * math.sin(4 * math.pi * phase)) / 1.3 * math.exp(-4.0 * position)
    return math.sin(2 * math.pi * phase)


def _voiced(frequencies, end_frequencies, milliseconds, volume, wave, rate):
    """The samples (floats, -1..1 times volume) of one step: every frequency at once, each gliding
    to its end frequency, faded in and out over 5 ms so its ends do not click."""
    count = rate * milliseconds // 1000
    fade = max(1, rate * 5 // 1000)
    phases = [0.0] * len(frequencies)
    samples = []
    for i in range(count):
        position = i / count
        value = 0.0
        for voice, (start, end) in enumerate(zip(frequencies, end_frequencies)):
            value += _wave_value(wave, phases[voice], position)
            phases[voice] += (start + (end - start) * position) / rate
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        samples.append(volume * envelope * value / len(frequencies))
    return samples


def _frequencies(word, number):
    try:
        frequencies = [float(part) for part in word.split("+")]
    except ValueError:
        raise ToneError(f"line {number}: bad frequency {word!r}")
    if not all(20.0 <= frequency <= 20000.0 for frequency in frequencies):
        raise ToneError(f"line {number}: a frequency outside 20..20000 Hz")
    return frequencies


def _volume_and_wave(words, number):
    volume = float(words[0]) if words else 0.5
    wave = words[1] if len(words) > 1 else "sine"
    if not 0.0 <= volume <= 1.0:
        raise ToneError(f"line {number}: volume outside 0..1")
    if wave not in WAVES:
        raise ToneError(f"line {number}: unknown wave {wave!r} (one of {', '.join(WAVES)})")
    return volume, wave


def _noise(milliseconds, volume, rate):
    # A fixed generator, so the same description always makes the same file.
    state = 0x1234567
    count = rate * milliseconds // 1000
    fade = max(1, rate * 5 // 1000)
    samples = []
    for i in range(count):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        samples.append(volume * envelope * (state / 0x3FFFFFFF - 1.0))
    return samples


def _pcm_wave(samples, rate):
    body = struct.pack(f"<{len(samples)}h", *(max(-32767, min(32767, int(32767 * value))) for value in samples))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16, 1, 1, rate, rate * 2, 2, 16,
                         b"data", len(body))
    return header + body


def _rate_line(words, number, started):
    if len(words) != 2 or started:
        raise ToneError(f"line {number}: 'rate R' comes first")
    rate = int(words[1])
    if not 8000 <= rate <= 48000:
        raise ToneError(f"line {number}: rate outside 8000..48000")
    return rate


def tone_wave(text):
    """A 16-bit mono PCM WAV from a tone description: an optional `rate R` first (22050 by default),
    then steps in order:
      tone FREQUENCY MILLISECONDS [VOLUME [WAVE]]          FREQUENCY may be a chord: 523+659+784
      sweep FROM TO MILLISECONDS [VOLUME [WAVE]]           a glide from one frequency to another
      noise MILLISECONDS [VOLUME]
      silence MILLISECONDS
    VOLUME is 0..1 (0.5 by default); WAVE is sine (the default), square, triangle, saw or bell (a
    struck sound dying away). Each step fades in and out over 5 ms, so its ends do not click."""
    rate = TONE_RATE
    samples = []
    started = False
    for number, line in enumerate(text.splitlines(), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        try:
            if words[0] == "rate":
                rate = _rate_line(words, number, started)
                continue
            started = True
            if words[0] == "tone" and 3 <= len(words) <= 5:
                frequencies = _frequencies(words[1], number)
                volume, wave = _volume_and_wave(words[3:], number)
                samples += _voiced(frequencies, frequencies, int(words[2]), volume, wave, rate)
            elif words[0] == "sweep" and 4 <= len(words) <= 6:
                start, end = _frequencies(words[1], number), _frequencies(words[2], number)
                if len(start) != len(end):
                    raise ToneError(f"line {number}: a sweep needs as many end frequencies as start ones")
                volume, wave = _volume_and_wave(words[4:], number)
                samples += _voiced(start, end, int(words[3]), volume, wave, rate)
            elif words[0] == "noise" and 2 <= len(words) <= 3:
                volume, _ = _volume_and_wave(words[2:], number)
                samples += _noise(int(words[1]), volume, rate)
            elif words[0] == "silence" and len(words) == 2:
                samples.extend([0.0] * (rate * int(words[1]) // 1000))
            else:
                raise ToneError(f"line {number}: unknown step {line.strip()!r}")
        except ValueError:
            raise ToneError(f"line {number}: bad number in {line.strip()!r}")
    if not samples:
        raise ToneError("no sound")
    return _pcm_wave(samples, rate)


def _note_frequency(name, number):
    """A note name (C4, F#3, Bb5) as its equal-tempered frequency, A4 being 440 Hz."""
    match = re.fullmatch(r"([A-G])([#b]?)(\d)", name)
    if not match:
        raise ToneError(f"line {number}: bad note {name!r}")
    step = NOTE_STEPS[match.group(1)] + {"#": 1, "b": -1, "": 0}[match.group(2)] + 12 * (int(match.group(3)) - 4)
    return 440.0 * 2 ** (step / 12)


def music_wave(text):
    """A 16-bit mono PCM WAV of a short piece for looping, from its description:
      rate R                          optional, first (22050 by default)
      tempo BEATS_PER_MINUTE          required before any notes
      voice NAME VOLUME [WAVE]        a voice (WAVE as for tones)
      notes NAME NOTE:BEATS ...       notes appended to a voice; a note is C4, F#3, Bb5, chords
                                      joined by '+' (C4+E4+G4), or '-' for a rest; beats may be 1/2
    The voices play at once; the piece lasts as long as its longest voice."""
    rate = TONE_RATE
    tempo = None
    voices = {}
    started = False
    for number, line in enumerate(text.splitlines(), 1):
        words = line.split("#", 1)[0].split()
        if not words:
            continue
        try:
            if words[0] == "rate":
                rate = _rate_line(words, number, started)
                continue
            started = True
            if words[0] == "tempo" and len(words) == 2:
                tempo = float(words[1])
                if not 20 <= tempo <= 400:
                    raise ToneError(f"line {number}: tempo outside 20..400")
            elif words[0] == "voice" and 3 <= len(words) <= 4:
                volume, wave = _volume_and_wave(words[2:], number)
                voices[words[1]] = (volume, wave, [])
            elif words[0] == "notes" and len(words) >= 3:
                if tempo is None or words[1] not in voices:
                    raise ToneError(f"line {number}: notes need a tempo and a voice declared before them")
                volume, wave, samples = voices[words[1]]
                for note in words[2:]:
                    name, _, beats = note.partition(":")
                    milliseconds = int(Fraction(beats) * 60000 / Fraction(tempo).limit_denominator(1000))
                    if name == "-":
                        samples.extend([0.0] * (rate * milliseconds // 1000))
                        continue
                    frequencies = [_note_frequency(part, number) for part in name.split("+")]
                    samples += _voiced(frequencies, frequencies, milliseconds, volume, wave, rate)
            else:
                raise ToneError(f"line {number}: unknown line {line.strip()!r}")
        except (ValueError, ZeroDivisionError):
            raise ToneError(f"line {number}: bad number in {line.strip()!r}")
    parts = [samples for _, _, samples in voices.values() if samples]
    if not parts:
        raise ToneError("no notes")
    length = max(len(part) for part in parts)
    return _pcm_wave([sum(part[i] for part in parts if i < len(part)) for i in range(length)], rate)


def music_ogg(text):
    """The piece as Ogg Vorbis, encoded by oggenc (vorbis-tools) with a fixed stream serial, so the
    same description always makes the same file."""
    wave = music_wave(text)
    if shutil.which("oggenc") is None:
        raise ToneError("encoding Ogg Vorbis needs oggenc (Debian's vorbis-tools; tools/setup installs it)")
    result = subprocess.run(["oggenc", "--quiet", "--serial", "1", "--quality", "3", "--output", "-", "-"],
                            input=wave, capture_output=True)
    if result.returncode != 0 or not result.stdout:
        raise ToneError("oggenc failed: " + result.stderr.decode("utf-8", "replace").strip())
    return result.stdout
