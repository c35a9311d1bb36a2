"""A step of assemble-site.py: the pictures the title does not draw leave the module's first data
file for one of their own, street-pictures.data, which the page fetches once the title is painted
(as it does the clips' street-sounds.data): a first visit waits only for what its first screen
shows. Which pictures those are the built module says itself (title-pictures.mjs, under Node:
the first screen of a new player and the overlays over it). street.data names each moved picture
as coming later, so the page puts an empty file in its place meanwhile and the module, which
only asks whether its pictures are there, starts as before; a picture a frame asks for before
the file is in is painted once it is.

A site with a stand-in module (--stand-in) gets an empty street-pictures.data: the stand-in reads
no files.
"""
import json
import os
import subprocess

import module_data
from site_fail import fail

PICTURES_DATA = "street-pictures.data"
HERE = os.path.dirname(os.path.abspath(__file__))
# Where the module carries the scene (index.html's sceneDir).
SCENE_MOUNT = "/scene/"


def title_pictures(module):
    command = ["node", "--no-experimental-fetch", os.path.join(HERE, "title-pictures.mjs"), module]
    try:
        done = subprocess.run(command, check=True, capture_output=True, text=True)
    except FileNotFoundError:
        fail("node is not installed (Debian package nodejs): it tells the title's pictures from the rest")
    except subprocess.CalledProcessError as e:
        fail(f"the module could not say what its title draws:\n{e.stderr.strip()}")
    return set(json.loads(done.stdout))


def run(out, options):
    later = os.path.join(out, PICTURES_DATA)
    if options.stand_in:
        module_data.write_contents(later, [])
        return
    first = {SCENE_MOUNT + name for name in title_pictures(options.module)}
    data = os.path.join(out, "street.data")
    moved = module_data.split_later(data, later, lambda mount: mount.endswith(".svg") and mount not in first)
    if not moved:
        fail(f"{data} carries no picture beside the title's: nothing to fetch later")
