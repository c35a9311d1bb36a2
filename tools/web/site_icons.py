"""A step of assemble-site.py: the icons the page and its web app manifest name, made from the
game's picture (Assets/Scenes/Street/icon.svg) with Debian's rsvg-convert (librsvg2-bin).

What is made is what the page declares, so the two cannot drift apart: every icon of the
manifest (manifest.webmanifest, copied with the page) and the page's own `<link rel="icon">` and
`<link rel="apple-touch-icon">`, each a PNG of the size it declares. The picture fills its
square; a maskable icon and the apple-touch-icon (iOS rounds its corners itself and shows
transparency as black) are that square, the other icons the same with rounded corners. The
page's theme colour and description must be the manifest's.
"""
import json
import os
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree
from html.parser import HTMLParser
from site_fail import fail

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PICTURE = os.path.join(ROOT, "Assets", "Scenes", "Street", "icon.svg")
MANIFEST = "manifest.webmanifest"
PAGE = "index.html"
SVG = "http://www.w3.org/2000/svg"
CORNER = 0.2  # the rounded icons' corner radius, a share of their side


class Head(HTMLParser):
    """The page's links and meta lines, by rel and by name."""

    def __init__(self):
        super().__init__()
        self.links, self.meta = {}, {}

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "link":
            self.links.setdefault(attrs.get("rel"), attrs)
        elif tag == "meta" and "name" in attrs:
            self.meta[attrs["name"]] = attrs.get("content")


def read_manifest(out):
    path = os.path.join(out, MANIFEST)
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        fail(f"the page's {MANIFEST} is missing (it belongs beside index.html in Engine/Web)")
    except json.JSONDecodeError as e:
        fail(f"{MANIFEST} is not JSON: {e}")


def read_head(out):
    head = Head()
    with open(os.path.join(out, PAGE), encoding="utf-8") as f:
        head.feed(f.read())
    return head


def side(sizes, where):
    """The side in pixels of a square icon's `sizes` ("192x192")."""
    width, _, height = (sizes or "").partition("x")
    if not (width.isdigit() and width == height):
        fail(f"{where} must give one square size such as 192x192, not {sizes!r}")
    return int(width)


def wanted(manifest, head):
    """(file, side, square) for every icon declared; square: the picture's full square."""
    icons = []
    for icon in manifest.get("icons", []):
        where = f"{MANIFEST}'s icon {icon.get('src')!r}"
        if icon.get("type") != "image/png":
            fail(f"{where} must be of type image/png: the icons are made as PNG")
        purpose = icon.get("purpose", "any")
        if purpose not in ("any", "maskable"):
            fail(f"{where} has purpose {purpose!r}: each icon is made for one, any or maskable")
        icons.append((icon.get("src"), side(icon.get("sizes"), where), purpose == "maskable"))
    for rel, square in (("icon", False), ("apple-touch-icon", True)):
        link = head.links.get(rel)
        if link is None:
            fail(f'{PAGE} has no <link rel="{rel}">')
        icons.append((link.get("href"), side(link.get("sizes"), f'{PAGE}\'s <link rel="{rel}">'), square))
    for name, _, _ in icons:
        if not name or os.path.isabs(name) or ".." in name.split("/") or "://" in name:
            fail(f"the icon {name!r} must be a plain relative path inside the site")
    return icons


def check_agrees(manifest, head):
    for field, meta in (("theme_color", "theme-color"), ("description", "description")):
        if head.meta.get(meta) != manifest.get(field):
            fail(f'{PAGE}\'s <meta name="{meta}"> is {head.meta.get(meta)!r} but {MANIFEST}\'s '
                 f"{field} is {manifest.get(field)!r}: they must be the same")


def rounded(picture):
    """The picture clipped to a square with rounded corners (librsvg draws clip paths)."""
    ElementTree.register_namespace("", SVG)
    try:
        source = ElementTree.fromstring(picture)
    except ElementTree.ParseError as e:
        fail(f"{PICTURE} is not a well-formed SVG file: {e}")
    view = source.get("viewBox", "").split()
    if len(view) != 4:
        fail(f"{PICTURE} needs a viewBox to have its corners rounded")
    x, y, width, height = view
    tile = ElementTree.Element(source.tag, source.attrib)
    clip = ElementTree.SubElement(ElementTree.SubElement(tile, f"{{{SVG}}}defs"), f"{{{SVG}}}clipPath", id="icon-tile")
    radius = str(CORNER * min(float(width), float(height)))
    ElementTree.SubElement(clip, f"{{{SVG}}}rect", x=x, y=y, width=width, height=height, rx=radius, ry=radius)
    group = ElementTree.SubElement(tile, f"{{{SVG}}}g", {"clip-path": "url(#icon-tile)"})
    group.extend(list(source))
    return ElementTree.tostring(tile)


def rasterise(rsvg, svg, size, path, background):
    command = [rsvg, "--width", str(size), "--height", str(size), "--output", path]
    if background:
        command += ["--background-color", background]
    result = subprocess.run(command, input=svg, capture_output=True)
    if result.returncode != 0:
        fail(f"rsvg-convert could not draw {PICTURE} at {size} px: {result.stderr.decode(errors='replace').strip()}")


def run(out, options):
    rsvg = shutil.which("rsvg-convert")
    if rsvg is None:
        fail("rsvg-convert is not installed (Debian's librsvg2-bin; tools/street web installs it): it draws the icons")
    try:
        with open(PICTURE, "rb") as f:
            picture = f.read()
    except FileNotFoundError:
        fail(f"the game's icon picture {PICTURE} is missing: the icons are made from it")
    manifest, head = read_manifest(out), read_head(out)
    check_agrees(manifest, head)
    tile = rounded(picture)
    for name, size, full in wanted(manifest, head):
        path = os.path.join(out, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        # A full square is filled with the background behind the picture, so it is opaque.
        rasterise(rsvg, picture if full else tile, size, path, manifest.get("background_color") if full else None)
