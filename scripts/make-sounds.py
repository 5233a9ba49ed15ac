#!/usr/bin/env python3
"""Writes the hardware window's sounds: HIGH.WAV, LOW.WAV and CHANGE.WAV, and
the break sounds a user can choose in the sound folder: Sounds/Chime.wav.

Short sine tones (16-bit mono, 22050 Hz) with soft edges so they do not
click: a high tone when a toggled output goes high, a low one when it goes
low, and a quick rising pair when an input changes.
"""
import math
import os
import struct
import sys
import wave

RATE = 22050


def tone(freq, seconds, volume=0.4):
    n = int(RATE * seconds)
    fade = max(1, int(RATE * 0.005))
    samples = []
    for i in range(n):
        envelope = min(1.0, i / fade, (n - 1 - i) / fade)
        samples.append(volume * envelope * math.sin(2 * math.pi * freq * i / RATE))
    return samples


def write(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(s * 32767)) for s in samples))


def main(folder):
    write(f"{folder}/HIGH.WAV", tone(1320, 0.06))
    write(f"{folder}/LOW.WAV", tone(660, 0.06))
    write(f"{folder}/CHANGE.WAV", tone(880, 0.03) + tone(1760, 0.03))
    # A falling three-note chime: unmistakable across a lab, not alarming.
    os.makedirs(f"{folder}/Sounds", exist_ok=True)
    write(f"{folder}/Sounds/Chime.wav", tone(1568, 0.18) + tone(1319, 0.18) + tone(1047, 0.35))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
