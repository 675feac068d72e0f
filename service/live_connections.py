"""The count of live client connections (accepted and not yet closed), against which the fault
"max_connections" turns new connections away. Safe to use from every thread."""

import threading


class LiveConnections:
    def __init__(self):
        self._lock = threading.Lock()
        self._count = 0

    def admit(self, limit):
        """Counts a new connection unless `limit` connections are live already (None: no limit);
        returns whether it was counted."""
        with self._lock:
            if limit is not None and self._count >= limit:
                return False
            self._count += 1
            return True

    def release(self):
        """Counts a connection less, once it is closed."""
        with self._lock:
            self._count -= 1
