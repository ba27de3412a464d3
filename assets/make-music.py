#!/usr/bin/env python3
"""Writes the default start-up tune Музыка.mid: eight bright bars in C major and a closing chord,
about sixteen seconds, as a Standard MIDI File (format 1) for any General MIDI synthesizer.

The tune is our own: a leaping melody on piano doubled an octave up by a glockenspiel, a walking
bass, off-beat chords and a light drum kit. Python's standard library only; every run writes the
same bytes.

    assets/make-music.py [output]      (default: Музыка.mid beside this script)
"""
import os
import struct
import sys

TICKS = 480                 # per quarter note
EIGHTH = TICKS // 2
TEMPO_BPM = 132
BAR = 4 * TICKS

NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name):
    """'C6' -> 84, 'A#4' -> 70."""
    letter, rest = name[0], name[1:]
    shift = 0
    if rest.startswith("#"):
        shift, rest = 1, rest[1:]
    elif rest.startswith("b"):
        shift, rest = -1, rest[1:]
    return 12 * (int(rest) + 1) + NOTE[letter] + shift


# The melody, bar by bar: (note or None for a rest, length in eighths).
MELODY = [
    [("E5", 1), ("G5", 1), ("C6", 2), ("G5", 1), ("E5", 1), ("G5", 2)],
    [("A5", 1), ("G5", 1), ("F5", 1), ("A5", 1), ("C6", 2), ("A5", 2)],
    [("B5", 1), ("A5", 1), ("G5", 1), ("D5", 1), ("G5", 1), ("B5", 1), ("D6", 2)],
    [("C6", 3), ("G5", 1), ("E5", 2), (None, 2)],
    [("A5", 1), ("C6", 1), ("E6", 2), ("D6", 1), ("C6", 1), ("A5", 2)],
    [("F5", 1), ("A5", 1), ("C6", 2), ("A5", 1), ("G5", 1), ("F5", 2)],
    [("G5", 1), ("F5", 1), ("E5", 1), ("D5", 1), ("B4", 1), ("D5", 1), ("G5", 1), ("B5", 1)],
    [("C6", 2), ("G5", 1), ("E5", 1), ("C6", 4)],
]

# One chord per bar: bass root, bass fifth, and the chord's voicing.
HARMONY = [
    ("C2", "G2", ["C4", "E4", "G4"]),
    ("F2", "C3", ["C4", "F4", "A4"]),
    ("G2", "D3", ["B3", "D4", "G4"]),
    ("C2", "G2", ["C4", "E4", "G4"]),
    ("A2", "E3", ["C4", "E4", "A4"]),
    ("F2", "C3", ["C4", "F4", "A4"]),
    ("G2", "D3", ["B3", "F4", "G4"]),
    ("C2", "G2", ["C4", "E4", "G4"]),
]
ENDING_BEATS = 2            # the closing chord after the eight bars

KICK, SNARE, CLOSED_HAT, CRASH = 36, 38, 42, 49


def vlq(value):
    """A MIDI variable-length quantity."""
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


class Track:
    def __init__(self, name):
        self.events = []  # (tick, order, bytes): note-offs sort before note-ons at the same tick
        self.meta(0, 0x03, name.encode("ascii"))

    def meta(self, tick, kind, data):
        self.events.append((tick, 0, bytes([0xFF, kind]) + vlq(len(data)) + data))

    def program(self, channel, number):
        self.events.append((0, 1, bytes([0xC0 | channel, number])))

    def control(self, channel, number, value):
        self.events.append((0, 1, bytes([0xB0 | channel, number, value])))

    def note(self, channel, tick, length, key, velocity):
        self.events.append((tick, 2, bytes([0x90 | channel, key, velocity])))
        self.events.append((tick + length, 1, bytes([0x80 | channel, key, 0])))

    def chunk(self):
        body = bytearray()
        now = 0
        for tick, _, data in sorted(self.events, key=lambda e: (e[0], e[1])):
            body += vlq(tick - now) + data
            now = tick
        body += vlq(0) + b"\xFF\x2F\x00"
        return b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def compose():
    end = len(MELODY) * BAR + ENDING_BEATS * TICKS

    conductor = Track("Kalvena")
    conductor.meta(0, 0x58, bytes([4, 2, 24, 8]))                       # 4/4
    conductor.meta(0, 0x59, bytes([0, 0]))                              # C major
    conductor.meta(0, 0x51, struct.pack(">I", 60_000_000 // TEMPO_BPM)[1:])

    melody = Track("Melody")
    melody.program(0, 0)             # acoustic grand piano
    melody.control(0, 7, 110)
    melody.program(3, 9)             # glockenspiel, an octave up and softer
    melody.control(3, 7, 70)
    tick = 0
    for bar_number, bar in enumerate(MELODY):
        for index, (name, eighths) in enumerate(bar):
            length = eighths * EIGHTH
            if name is not None:
                key = pitch(name)
                accent = 100 if tick % TICKS == 0 else 84
                last = bar_number == len(MELODY) - 1 and index == len(bar) - 1  # rings on into the closing chord
                held = length + ENDING_BEATS * TICKS if last else length - 30
                melody.note(0, tick, held, key, accent)
                melody.note(3, tick, held, key + 12, accent - 20)
            tick += length

    bass = Track("Bass")
    bass.program(1, 33)              # electric bass, fingered
    bass.control(1, 7, 105)
    chords = Track("Chords")
    chords.program(2, 4)             # electric piano
    chords.control(2, 7, 80)
    for bar_number, (root, fifth, voicing) in enumerate(HARMONY):
        start = bar_number * BAR
        for beat, name in enumerate([root, fifth, root, fifth]):
            bass.note(1, start + beat * TICKS, TICKS - 60, pitch(name), 96)
        for beat in range(4):
            for name in voicing:       # off-beat stabs
                chords.note(2, start + beat * TICKS + EIGHTH, EIGHTH - 40, pitch(name), 70)
    ending = len(HARMONY) * BAR
    bass.note(1, ending, ENDING_BEATS * TICKS, pitch("C2"), 100)
    for name in ["C4", "E4", "G4", "C5"]:
        chords.note(2, ending, ENDING_BEATS * TICKS, pitch(name), 88)

    drums = Track("Drums")
    for bar_number in range(len(MELODY)):
        start = bar_number * BAR
        for eighth in range(8):
            drums.note(9, start + eighth * EIGHTH, 60, CLOSED_HAT, 62 if eighth % 2 == 0 else 44)
        for beat in range(4):
            drums.note(9, start + beat * TICKS, 60, KICK if beat % 2 == 0 else SNARE, 90 if beat % 2 == 0 else 76)
    drums.note(9, 0, 120, CRASH, 80)
    drums.note(9, ending, 120, CRASH, 96)
    drums.note(9, ending, 120, KICK, 100)

    tracks = [conductor, melody, bass, chords, drums]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TICKS)
    seconds = end / TICKS * 60 / TEMPO_BPM
    assert seconds < 20, seconds
    return header + b"".join(t.chunk() for t in tracks)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "Музыка.mid")
    with open(out, "wb") as f:
        f.write(compose())


if __name__ == "__main__":
    main()
