#!/usr/bin/env python3
"""Runs the local Kumulo service (`service.server`):

    python3 service/kumulo_service.py --settings build/kumulo_settings.json --root DIR

Run as a script, the path starts at this file's folder, from which the package `service` cannot
be imported: the folder above it, which holds the package, goes first.
"""

import os
import sys

if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    from service.server import main
    sys.exit(main(sys.argv[1:]))
