"""A step of assemble-site.py: the title's picture, shown by the HTML before the module runs."""


def run(out, options):
    pass
