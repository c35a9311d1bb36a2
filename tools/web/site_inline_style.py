"""A step of assemble-site.py: the page's style sheet written into index.html.

A linked style sheet holds the first paint back by a round trip (on a phone's line 150 ms or
more); written into the HTML, the title's picture and the progress line are laid out as soon
as the HTML has come. street.css stays in the site for anything that asks for it.
"""
import os

from site_fail import fail

LINK = '<link rel="stylesheet" href="street.css">'


def run(out, options):
    page = os.path.join(out, "index.html")
    sheet = os.path.join(out, "street.css")
    with open(page, encoding="utf-8") as f:
        text = f.read()
    if text.count(LINK) != 1:
        fail(f"index.html does not link street.css once as {LINK}")
    with open(sheet, encoding="utf-8") as f:
        style = f.read()
    if "</style" in style.lower():
        fail("street.css holds a </style>, which would end the inline style early")
    with open(page, "w", encoding="utf-8") as f:
        f.write(text.replace(LINK, f"<style>\n{style}</style>"))
