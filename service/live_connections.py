"""The count of live client connections (accepted and not yet closed) against which the fault
"max_connections" turns new connections away. Only the connections accepted since the plan that
sets the limit was read count, so that those a client left behind just before, which the service
has not yet noticed closing, never decide the next test. Safe to use from every thread."""

import collections
import threading


class LiveConnections:
    def __init__(self):
        self._lock = threading.Lock()
        self._counts = collections.Counter()  # live connections by the plan read when accepted

    def admit(self, limit, plan):
        """Counts a new connection under `plan` (what the fault plan says its reading is) unless
        `limit` connections of that plan are live already (None: no limit); returns whether it
        was counted."""
        with self._lock:
            if limit is not None and self._counts[plan] >= limit:
                return False
            self._counts[plan] += 1
            return True

    def release(self, plan):
        """Counts a connection of `plan` less, once it is closed."""
        with self._lock:
            self._counts[plan] -= 1
            if self._counts[plan] == 0:
                del self._counts[plan]
