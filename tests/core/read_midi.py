#!/usr/bin/env python3
"""Prints a Standard MIDI File as mido reads it, one message a line:
   header: 'type T', 'division D', 'tracks N'
   then per message: 'TRACK TICK KIND FIELDS...' with absolute ticks."""
import sys

import mido

f = mido.MidiFile(sys.argv[1])
print("type", f.type)
print("division", f.ticks_per_beat)
print("tracks", len(f.tracks))
for i, track in enumerate(f.tracks):
    tick = 0
    for m in track:
        tick += m.time
        if m.type == "track_name":
            fields = [m.name.replace(" ", "_")]
        elif m.type in ("note_on", "note_off"):
            fields = [m.channel, m.note, m.velocity]
        elif m.type == "pitchwheel":
            fields = [m.channel, m.pitch]
        elif m.type == "control_change":
            fields = [m.channel, m.control, m.value]
        elif m.type == "program_change":
            fields = [m.channel, m.program]
        elif m.type == "set_tempo":
            fields = [m.tempo]
        elif m.type == "time_signature":
            fields = [m.numerator, m.denominator]
        else:
            fields = []
        print(i, tick, m.type, *fields)
