"""A step of assemble-site.py: brotli and gzip copies beside each file a host sends compressed."""


def run(out, options):
    pass
