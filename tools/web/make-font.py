#!/usr/bin/env python3
"""Makes the game's font for the page from the very face the window uses (found by name through
fontconfig, as the window finds it), holding only the characters the game's texts use:

  OUT_DIR/street-font.woff2  a subset of the face (woff2), which the page loads before it paints
  OUT_DIR/advances.txt       the face's metrics as the window measures them at the reference
                             size (see Engine/Core/AdvanceTable.h for the format), which the
                             module wraps its texts by

The texts are every quoted string of the scene's files (SCENE_FILE_TYPES: the scene files' texts,
labels and notices, the hint and answer texts, the item rows and lock declarations) and every
string literal of the C++ sources named (the few texts the code builds as it goes: the ad
stand-in's screens, the start notices), plus printable ASCII (digits and counters the game
builds as it goes). A character the face has no glyph for stops the build with the text that
uses it named: it would show as an empty box.

    make-font.py OUT_DIR SCENE_DIR SOURCE... [--family NAME] [--reference-px N]
"""
import argparse
import math
import os
import re
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

# The scene's files in the one lexer's format: scenes, and the data files beside them.
SCENE_FILE_TYPES = (".scene", ".decl", ".rows", ".txt")
QUOTED = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\"}


def unescape(s):
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(1)), s)


def texts_of(path, comment):
    """(line number, text) of every quoted string in the file, comments left out."""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            stripped = line.lstrip()
            if stripped.startswith(comment):
                continue
            for m in QUOTED.finditer(line):
                yield number, unescape(m.group(1))


def find_face(family):
    """The file and face index fontconfig gives for `family`, as the window's FindFont takes it."""
    try:
        out = subprocess.run(["fc-match", "-f", "%{file}\n%{index}\n%{family}\n", family],
                             check=True, capture_output=True, text=True).stdout.split("\n")
    except (OSError, subprocess.CalledProcessError) as e:
        raise SystemExit(f"make-font: fontconfig cannot be asked for \"{family}\": {e}")
    path, index, families = out[0], out[1], out[2].split(",")
    if family not in families:
        raise SystemExit(f"make-font: the font \"{family}\" is not installed (Debian package fonts-noto-cjk)")
    return path, int(index or 0)


def pixels(units, px, upem, rounding):
    return int(rounding(units * px / upem))


def round_half_up(x):
    return math.floor(x + 0.5)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out")
    ap.add_argument("scene")
    ap.add_argument("sources", nargs="*")
    # The family the window draws with (kFontFamily in Assets/Scripts/GameFont.h).
    ap.add_argument("--family", default="Noto Sans CJK JP")
    ap.add_argument("--reference-px", type=int, default=200)
    args = ap.parse_args()

    path, index = find_face(args.family)
    face = TTFont(path, fontNumber=index, lazy=True)
    cmap = face.getBestCmap()

    uses = {}  # code point -> where it is first used
    missing = []
    files = [(os.path.join(d, n), "#") for d, _, names in os.walk(args.scene) for n in sorted(names)
             if n.endswith(SCENE_FILE_TYPES)]
    files += [(s, "//") for s in args.sources]
    for file, comment in files:
        for number, text in texts_of(file, comment):
            for ch in text:
                cp = ord(ch)
                if cp < 0x20:
                    continue
                if cp not in cmap:
                    missing.append(f"{file}:{number}: the text \"{text}\" uses U+{cp:04X} {ch}, "
                                   f"which {args.family} ({path}, face {index}) has no glyph for")
                uses.setdefault(cp, file)
    if missing:
        raise SystemExit("make-font: " + "\nmake-font: ".join(missing))
    for cp in range(0x20, 0x7F):
        uses.setdefault(cp, "ASCII")
    # U+FFFD stands for a broken byte sequence in the wrapper.
    if 0xFFFD in cmap:
        uses.setdefault(0xFFFD, "the wrapper")

    os.makedirs(args.out, exist_ok=True)
    options = subset.Options()
    options.font_number = index
    options.flavor = "woff2"
    # fontTools' default features are the ones a shaper applies to horizontal text (kerning,
    # ligatures, local forms), as HarfBuzz does for the window's SDL_ttf: the page's letters
    # then stand where the window's do.
    options.name_IDs = ["*"]
    options.notdef_outline = True
    font = subset.load_font(path, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(uses))
    subsetter.subset(font)
    subset.save_font(font, os.path.join(args.out, "street-font.woff2"), options)

    # The metrics as SDL_ttf gives them at the reference size: hinting rounds each advance to a
    # whole pixel; ascent rounds up, descent down, the line skip up.
    px, upem = args.reference_px, face["head"].unitsPerEm
    hmtx, hhea = face["hmtx"], face["hhea"]
    lines = [
        "street-advances 1",
        f"face {args.family}",
        f"reference {px}",
        f"ascent {pixels(hhea.ascent, px, upem, math.ceil)}",
        f"descent {pixels(hhea.descent, px, upem, math.floor)}",
        f"lineskip {pixels(hhea.ascent - hhea.descent + hhea.lineGap, px, upem, math.ceil)}",
        f"missing {pixels(hmtx['.notdef'][0], px, upem, round_half_up)}",
    ]
    for cp in sorted(uses):
        lines.append(f"{cp:x} {pixels(hmtx[cmap[cp]][0], px, upem, round_half_up)}")
    with open(os.path.join(args.out, "advances.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())
