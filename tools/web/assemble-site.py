#!/usr/bin/env python3
"""Lays out the page as one folder any static host can serve:

    assemble-site.py OUT [--page DIR] [--module DIR] [--font FILE] [--extra DIR]...
                         [--stand-in FILE] [--native FILE]

OUT is emptied first. Into it go the page and its host (every file of --page but the C++ and
CMake sources), the game module (street.js, .wasm, .data and street-sounds.data from --module;
the module's data carries the scene's pictures, its sounds' data the clips, fetched after the
first paint; the pictures the title does not draw move into street-pictures.data, fetched after
the first paint too), the page's font as font/street-font.woff2, and the
files of each --extra folder. --stand-in FILE takes the module's glue and wasm places with one
file (the page's tests run the host against a stand-in module), whose data files hold none.
--native names the native game (build/default/street by default), which takes the title's
picture the HTML shows at once.

The steps after the copy each work on the folder as the ones before left it (see STEPS).
"""
import argparse
import os
import shutil

import module_data
import site_compress
import site_hashed_names
import site_icons
import site_inline_style
import site_later_pictures
import site_precache
import site_title
from site_fail import fail

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MODULE_FILES = ("street.js", "street.wasm", "street.data", "street-sounds.data")
SOURCE_SUFFIXES = (".cpp", ".h", ".c", ".cmake")


def copy_page(out, page):
    for name in sorted(os.listdir(page)):
        path = os.path.join(page, name)
        if name.endswith(SOURCE_SUFFIXES) or name == "CMakeLists.txt":
            continue
        if name in MODULE_FILES + (site_later_pictures.PICTURES_DATA,):
            fail(f"{path} has the name of the module's own {name}: one of them must be renamed")
        if os.path.isdir(path):
            shutil.copytree(path, os.path.join(out, name))
        else:
            shutil.copy2(path, out)


def copy_module(out, module, stand_in):
    for name in MODULE_FILES:
        if stand_in and name.endswith(".data"):
            module_data.write(os.path.join(out, name), [])  # the stand-in reads no files
            continue
        source = stand_in or os.path.join(module, name)
        if not os.path.isfile(source):
            fail(f"the game module's {name} is not built ({source} is missing: tools/street web builds it)")
        shutil.copy2(source, os.path.join(out, name))


def copy_font(out, font):
    if not font:
        return
    if not os.path.isfile(font):
        fail(f"the page's font {font} is missing (the build makes it)")
    os.makedirs(os.path.join(out, "font"), exist_ok=True)
    shutil.copy2(font, os.path.join(out, "font", "street-font.woff2"))


def copy_extra(out, folders):
    for folder in folders:
        for name in sorted(os.listdir(folder)):
            if os.path.exists(os.path.join(out, name)):
                fail(f"{os.path.join(folder, name)} would replace the site's own {name}")
            shutil.copy2(os.path.join(folder, name), out)


# What is done to the copied site, in order; each step takes (out, options). The pictures are
# split first, so that every later step sees the files as served. Names are hashed
# after everything that refers to them is in place, the worker lists the files by those names,
# and the compressed copies are made of the final files.
STEPS = [site_later_pictures.run, site_icons.run, site_title.run, site_inline_style.run, site_hashed_names.run, site_precache.run, site_compress.run]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--page", default=os.path.join(ROOT, "Engine", "Web"))
    parser.add_argument("--module", default=os.path.join(ROOT, "build", "web"))
    parser.add_argument("--font")
    parser.add_argument("--extra", action="append", default=[])
    parser.add_argument("--stand-in")
    parser.add_argument("--native", default=os.path.join(ROOT, "build", "default", "street"))
    options = parser.parse_args()
    out = options.out
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    copy_page(out, options.page)
    copy_module(out, options.module, options.stand_in)
    copy_font(out, options.font)
    copy_extra(out, options.extra)
    for step in STEPS:
        step(out, options)


if __name__ == "__main__":
    main()
