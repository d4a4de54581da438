#!/usr/bin/env python3
"""Reads a MusicXML score-partwise file and checks that every note's pitch is its string's
tuning plus its fret. Prints one line per measure of each part:
   'measure PART NUMBER SUM LENGTH' (SUM: divisions written, LENGTH: the time signature's)
then 'notes N' and 'ok', or 'bad: ...' lines for notes whose pitch disagrees."""
import sys
import xml.etree.ElementTree as ET

STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(step, alter, octave):
    return (int(octave) + 1) * 12 + STEPS[step] + int(alter or 0)


root = ET.parse(sys.argv[1]).getroot()
bad = 0
notes = 0
for part in root.findall("part"):
    tuning = {}
    lines = 0
    divisions = 1
    length = 0
    for measure in part.findall("measure"):
        attrs = measure.find("attributes")
        if attrs is not None:
            if attrs.find("divisions") is not None:
                divisions = int(attrs.find("divisions").text)
            time = attrs.find("time")
            if time is not None:
                length = int(time.find("beats").text) * divisions * 4 // int(time.find("beat-type").text)
            details = attrs.find("staff-details")
            if details is not None:
                lines = int(details.find("staff-lines").text)
                for t in details.findall("staff-tuning"):
                    # line 1 is the lowest string, string 1 the highest
                    string = lines + 1 - int(t.get("line"))
                    tuning[string] = midi(t.find("tuning-step").text,
                                          t.findtext("tuning-alter"), t.find("tuning-octave").text)
        total = 0
        for note in measure.findall("note"):
            if note.find("chord") is None:
                total += int(note.find("duration").text)
            pitch = note.find("pitch")
            if pitch is None:
                continue
            notes += 1
            tech = note.find("notations/technical")
            string = int(tech.find("string").text)
            fret = int(tech.find("fret").text)
            got = midi(pitch.find("step").text, pitch.findtext("alter"), pitch.find("octave").text)
            if string not in tuning or tuning[string] + fret != got:
                bad += 1
                print("bad:", part.get("id"), measure.get("number"), string, fret, got)
        print("measure", part.get("id"), measure.get("number"), total, length)
print("notes", notes)
print("ok" if bad == 0 else "bad")
