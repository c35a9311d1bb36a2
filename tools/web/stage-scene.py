#!/usr/bin/env python3
"""Copies the scene into the folder the wasm module preloads, as small as it can go safely:
SVG pictures without comments or the whitespace between and inside their tags, six-digit
colours of repeated digits in three; WAV sounds as MP3 (clips.py: every phone browser decodes
them), with sounds.json saying where each clip lies in its MP3; no notes (*.md), and not the
page's icon (icon.svg at the scene's top), which the site's assembly makes its icons of.

    stage-scene.py SCENE_DIR OUT_DIR
"""
import json
import os
import re
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clips  # noqa: E402

LEFT_OUT = (".md", ".ogg", ".mp3")
# Files at the scene's top that the game never draws.
LEFT_OUT_AT_TOP = ("icon.svg",)

COMMENT = re.compile(r"<!--.*?-->", re.S)
BETWEEN_TAGS = re.compile(r">\s+<")
INSIDE_TAG = re.compile(r"<[^>]*>", re.S)
COLOUR = re.compile(r"#([0-9a-fA-F])\1([0-9a-fA-F])\2([0-9a-fA-F])\3(?![0-9a-fA-F])")


def tag(match):
    # Attribute values here are numbers, path data, colours and ids: runs of whitespace in
    # them mean one space, and none is needed before the tag's end.
    t = re.sub(r"\s+", " ", match.group(0))
    t = re.sub(r"\s*(/?>)$", r"\1", t)
    return COLOUR.sub(r"#\1\2\3", t)


def minify(svg):
    if re.search(r"<(text|tspan|style|script)\b|xml:space|CDATA", svg):
        raise SystemExit("stage-scene: a picture with text or styles needs a careful minifier, not this one")
    svg = COMMENT.sub("", svg)
    svg = BETWEEN_TAGS.sub("><", svg.strip())
    return INSIDE_TAG.sub(tag, svg)


def main(scene, out):
    if os.path.isdir(out):
        shutil.rmtree(out)
    sounds = {}
    for folder, _, files in os.walk(scene):
        target = os.path.join(out, os.path.relpath(folder, scene))
        os.makedirs(target, exist_ok=True)
        for name in files:
            if name.endswith(LEFT_OUT) or (folder == scene and name in LEFT_OUT_AT_TOP):
                continue
            source = os.path.join(folder, name)
            if name.endswith(".wav"):
                staged = os.path.join(target, name[: -len(".wav")] + ".mp3")
                sounds[os.path.relpath(staged, out)] = clips.encode(source, staged)
            elif name.endswith(".svg"):
                with open(source, encoding="utf-8") as f:
                    text = minify(f.read())
                with open(os.path.join(target, name), "w", encoding="utf-8") as f:
                    f.write(text)
            else:
                shutil.copyfile(source, os.path.join(target, name))
    with open(os.path.join(out, clips.TABLE), "w", encoding="utf-8") as f:
        json.dump(dict(sorted(sounds.items())), f, separators=(",", ":"))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    main(sys.argv[1], sys.argv[2])
