#!/usr/bin/env python3
"""Walks the local service's sign-in pages and prints the authorization code
(`service.signin_browser`):

    python3 service/signin.py --settings build/kumulo_settings.json [--grant]

Run as a script, the path starts at this file's folder, from which the package `service` cannot
be imported: the folder above it, which holds the package, goes first.
"""

import os
import sys

if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    from service.signin_browser import main
    sys.exit(main(sys.argv[1:]))
