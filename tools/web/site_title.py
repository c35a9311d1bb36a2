"""A step of assemble-site.py: the title's picture, shown by the HTML before the module runs.

The native game's headless runner takes the title as a new player sees it (an empty store and
no settings of the machine's) at its screenshot size, 540 x 960, and cwebp encodes it as
near-lossless WebP: about 61 kB, sharp enough on a phone for the second or two it shows and
small beside the module. Lossy WebP is smaller (51 kB at quality 70) but smears the coloured
edges the title is made of, so the live title would not take its place unnoticed; near-lossless
keeps them (2.4 s to encode at its smallest). index.html names it as title.webp. A site with a
stand-in module (--stand-in) has no native title: its index.html loses the picture and shows
the line alone.

The picture is a round trip behind the HTML, and shares the line with the module's files, so
the HTML also carries a small copy of it (90 x 160, a few kB) inline, as the picture's own
background placed as the picture is: the title is on screen with the HTML's first paint, and the
sharp picture covers it when it has come.
"""
import base64
import os
import re
import shutil
import subprocess
import tempfile
from site_fail import fail

PICTURE = "title.webp"
# How far near-lossless may move a pixel's value (100 is lossless; 40 keeps the picture alike
# to the live title, as Tests/web/browser.mjs `alike` says), and the slowest, smallest effort.
ENCODING = ["-near_lossless", "40", "-z", "9"]
# The inline copy: its size and lossy quality (soft is fine: it shows only until the picture comes).
INLINE_SIZE = (90, 160)
INLINE_QUALITY = "60"
# The picture's tag in index.html, which the inline copy is set on.
PICTURE_TAG = re.compile(r'<img id="title-picture"')
# The tags of index.html that name the picture; a site without one drops them.
NAMING_TAG = re.compile(r'<[^<>]*"' + re.escape(PICTURE) + r'"[^<>]*>\n?')


def page_text(out):
    path = os.path.join(out, "index.html")
    if not os.path.isfile(path):
        fail(f"{out} has no index.html to show the title's picture in")
    with open(path, encoding="utf-8") as f:
        return path, f.read()


def drop_picture(out):
    path, text = page_text(out)
    text, dropped = NAMING_TAG.subn("", text)
    if dropped == 0:
        fail(f"index.html names no {PICTURE} to leave out")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def take_title(native, png):
    """The title's screenshot, as the native game shows it to a new player, saved as `png`."""
    work = os.path.dirname(png)
    script = os.path.join(work, "title.script")
    settings = os.path.join(work, "settings.ini")
    with open(script, "w", encoding="utf-8") as f:
        f.write(f"screenshot {os.path.basename(png)}\n")
    open(settings, "w").close()
    command = [native, "--headless", "--script", script, "--store", os.path.join(work, "store.sqlite3"),
               "--settings", settings, "--screenshots", work]
    done = subprocess.run(command, capture_output=True, text=True)
    # A run that warns (no Japanese font found, say) would make a title without its texts.
    if done.returncode != 0 or done.stderr.strip() or not os.path.isfile(png):
        fail(f"the native game could not take the title's picture ({' '.join(command)}):\n"
             f"{done.stderr.strip() or done.stdout.strip()}")


def run(out, options):
    if options.stand_in:
        drop_picture(out)
        return
    native = options.native
    if not (os.path.isfile(native) and os.access(native, os.X_OK)):
        fail(f"the title's picture is taken by the native game, and {native} is not built "
             "(tools/street web builds it; or cmake --preset default && cmake --build --preset default)")
    cwebp = shutil.which("cwebp")
    if not cwebp:
        fail("cwebp is missing: it encodes the title's picture (Debian's webp package; tools/street web installs it)")
    _, text = page_text(out)
    if not NAMING_TAG.search(text):
        fail(f"index.html does not show the title's picture {PICTURE}")
    with tempfile.TemporaryDirectory(prefix="street-title-") as work:
        png = os.path.join(work, "title.png")
        take_title(native, png)
        encode(cwebp, [*ENCODING, png, "-o", os.path.join(out, PICTURE)])
        small = os.path.join(work, "title-small.webp")
        encode(cwebp, ["-q", INLINE_QUALITY, "-resize", *map(str, INLINE_SIZE), png, "-o", small])
        with open(small, "rb") as f:
            inline = base64.b64encode(f.read()).decode("ascii")
    path, text = page_text(out)
    text, set_on = PICTURE_TAG.subn(
        lambda m: f'{m.group(0)} style="background-image: url(data:image/webp;base64,{inline})"', text)
    if set_on != 1:
        fail(f"index.html has no one <img id=\"title-picture\"> to set the picture's inline copy on")
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def encode(cwebp, arguments):
    encoded = subprocess.run([cwebp, "-quiet", *arguments], capture_output=True, text=True)
    if encoded.returncode != 0:
        fail(f"cwebp could not encode the title's picture: {encoded.stderr.strip()}")
