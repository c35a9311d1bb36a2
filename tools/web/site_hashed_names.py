"""A step of assemble-site.py: content-hashed names for the large files, so a host can keep them for ever."""


def run(out, options):
    pass
