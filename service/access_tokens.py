"""Access tokens that the service accepts: those granted during its life and those listed in the
optional tokens file (one token per line, read again whenever the file changes).

Granted tokens always hold "/", "+" and "=", so a client that forgets to URL-encode the token in
a query is refused. Safe to use from every thread.
"""

import os
import secrets
import threading


class TokenStore:
    def __init__(self, tokens_file=None):
        self._path = tokens_file
        self._lock = threading.Lock()
        self._granted = set()
        self._listed = set()
        self._stamp = None

    def grant(self):
        token = f"{secrets.token_hex(12)}/{secrets.token_hex(12)}+{secrets.token_hex(4)}="
        with self._lock:
            self._granted.add(token)
        return token

    def is_valid(self, token):
        if not token:
            return False
        with self._lock:
            self._reload_listed()
            return token in self._granted or token in self._listed

    def _reload_listed(self):
        if self._path is None:
            return
        try:
            info = os.stat(self._path)
            stamp = (info.st_mtime_ns, info.st_size, info.st_ino)
            if stamp != self._stamp:
                with open(self._path, encoding="utf-8") as stream:
                    self._listed = {line.strip() for line in stream if line.strip()}
                self._stamp = stamp
        except FileNotFoundError:
            self._listed, self._stamp = set(), None
