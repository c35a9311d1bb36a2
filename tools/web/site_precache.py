"""A step of assemble-site.py: the service worker's list of every file of the site by content."""


def run(out, options):
    pass
