"""A step of assemble-site.py: the web app manifest and the icons made from the game's picture."""


def run(out, options):
    pass
