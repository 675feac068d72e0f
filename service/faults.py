"""The fault plan: rules, read from a JSON file, that make the service misbehave on purpose.

The file holds a list of rules (`fault_rules` says what a rule holds and how rules merge;
`fault_actions` names the actions). For each request the plan hands out one `Actions`. The
file is read again whenever its modification time, size or inode changes; reading it again
restarts every count, and the count of replies sent that "wait_for_answers" waits for. A file
that cannot be read or parsed leaves the previous plan in force and is reported on standard
error. "max_connections" is no action on requests: it limits the live connections while a rule
holds it, whatever the rule's match and count. Safe to use from every connection thread.
"""

import json
import os
import sys
import threading

from .fault_actions import Actions
from .fault_rules import connection_limit, merged_actions, validated

# The longest "wait_for_answers" holds a request, so that a plan that waits for more replies than
# come never hangs a connection for good.
LONGEST_WAIT_SECONDS = 60


class FaultPlan:
    def __init__(self, path):
        self._path = path
        self._lock = threading.Lock()
        self._answered_changed = threading.Condition(self._lock)
        self._stamp = None
        self._rules = []
        self._answered = 0
        self._reading = 0  # counts the readings of the plan

    def actions_for(self, request):
        """The `Actions` of `request`: those of every rule that matches it and still has a count
        left, using up one count of each; the earlier rule wins where two set the same action."""
        if self._path is None:
            return Actions()
        with self._lock:
            self._reload_if_changed()
            return merged_actions(self._rules, request)

    def connection_limit(self):
        """The "max_connections" of the first rule that holds one, or None, and which reading of
        the plan says so."""
        if self._path is None:
            return None, 0
        with self._lock:
            self._reload_if_changed()
            return connection_limit(self._rules), self._reading

    def note_answered(self):
        """Counts a reply sent in full."""
        with self._lock:
            self._answered += 1
            self._answered_changed.notify_all()

    def wait_for_answers(self, count):
        """Waits until `count` replies were sent in full since the plan was read (at most
        LONGEST_WAIT_SECONDS), so that a test can order replies without guessing at times."""
        with self._lock:
            self._answered_changed.wait_for(lambda: self._answered >= count,
                                            timeout=LONGEST_WAIT_SECONDS)

    def _reload_if_changed(self):
        try:
            info = os.stat(self._path)
        except FileNotFoundError:
            if self._stamp is not None:
                self._reading += 1
            self._stamp, self._rules = None, []
            return
        stamp = (info.st_mtime_ns, info.st_size, info.st_ino)
        if stamp == self._stamp:
            return
        try:
            with open(self._path, encoding="utf-8") as stream:
                self._rules = validated(json.load(stream))
            self._stamp = stamp
            self._answered = 0
            self._reading += 1
        except (OSError, ValueError) as failure:
            print(f"fault plan {self._path} not used: {failure}", file=sys.stderr, flush=True)

