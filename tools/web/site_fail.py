"""How the site's assembly stops: one line naming what is wrong, and exit status 1."""
import sys


def fail(message):
    print(f"assemble-site: {message}", file=sys.stderr)
    sys.exit(1)
