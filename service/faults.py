"""The fault plan: rules, read from a JSON file, that make the service misbehave on purpose.

The file holds a list of rules. Each rule has an optional "match" ({"method", "path_prefix" on
the decoded path without query, "headers": {name: value prefix}}), an optional "count" (the rule
applies to the next n matching requests; absent means always) and one or more actions. The file
is read again whenever its modification time, size or inode changes; reading it again restarts
every count, and the count of replies sent that "wait_for_answers" waits for. A file that cannot be read or parsed leaves the previous plan in force and is
reported on standard error. "max_connections" is no action on requests: it limits the live
connections while a rule holds it, whatever the rule's match and count. Safe to use from every
connection thread.
"""

import base64
import json
import os
import sys
import threading

# The longest "wait_for_answers" holds a request, so that a plan that waits for more replies than
# come never hangs a connection for good.
LONGEST_WAIT_SECONDS = 60

NUMBER_ACTIONS = {
    "status", "partial_body", "wrong_range_length", "stall_seconds", "idle_close_seconds",
    "reject_continue", "status_line_only", "chunked", "content_length", "long_header",
    "shift_range", "wait_for_answers", "range_total_delta", "rate_bytes_per_second",
    "max_connections",
}
SWITCH_ACTIONS = {
    "close", "ignore_range", "no_content_length", "profile_error", "lowercase_headers",
    "skip_confirm", "http_location", "malformed_chunk", "millisecond_times", "reverse_entries",
}
TEXT_ACTIONS = {
    "raw_reply", "transfer_encoding", "body", "body_base64", "body_prefix", "add_header",
}
ACTIONS = NUMBER_ACTIONS | SWITCH_ACTIONS | TEXT_ACTIONS
# Actions on the connections rather than on requests: the first rule that holds one acts while it
# is in the plan, whatever its match and count.
CONNECTION_ACTIONS = {"max_connections"}
REQUEST_ACTIONS = ACTIONS - CONNECTION_ACTIONS
RULE_KEYS = ACTIONS | {"match", "count"}


class FaultPlan:
    def __init__(self, path):
        self._path = path
        self._lock = threading.Lock()
        self._answered_changed = threading.Condition(self._lock)
        self._stamp = None
        self._rules = []
        self._answered = 0

    def actions_for(self, request):
        """Returns the merged actions of every rule that matches `request` and still has a count
        left, consuming one count of each; earlier rules win where two set the same action."""
        if self._path is None:
            return {}
        with self._lock:
            self._reload_if_changed()
            merged = {}
            for rule in self._rules:
                if rule.get("count", 1) > 0 and rule_matches(rule.get("match", {}), request):
                    if "count" in rule:
                        rule["count"] -= 1
                    for key, value in rule.items():
                        if key in REQUEST_ACTIONS:
                            merged.setdefault(key, value)
            return merged

    def connection_limit(self):
        """The "max_connections" of the first rule that holds one, or None."""
        if self._path is None:
            return None
        with self._lock:
            self._reload_if_changed()
            return next((int(rule["max_connections"]) for rule in self._rules
                         if "max_connections" in rule), None)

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
        except (OSError, ValueError) as failure:
            print(f"fault plan {self._path} not used: {failure}", file=sys.stderr, flush=True)


def validated(rules):
    if not isinstance(rules, list):
        raise ValueError("the fault plan must be a JSON list of rules")
    for rule in rules:
        if not isinstance(rule, dict) or not rule.keys() & ACTIONS:
            raise ValueError(f"rule {rule!r} has no action")
        unknown = rule.keys() - RULE_KEYS
        if unknown:
            raise ValueError(f"rule {rule!r} has unknown keys {sorted(unknown)}")
        wrong = [key for key, value in rule.items() if not value_fits(key, value)]
        if wrong:
            raise ValueError(f"rule {rule!r} has values of the wrong kind for {wrong}")
    return rules


def value_fits(key, value):
    if key == "body_base64":
        return isinstance(value, str) and is_base64(value)
    if key in NUMBER_ACTIONS or key == "count":
        return isinstance(value, (int, float)) and not isinstance(value, bool)
    if key in SWITCH_ACTIONS:
        return isinstance(value, bool)
    if key in TEXT_ACTIONS:
        return isinstance(value, str)
    return (isinstance(value, dict) and set(value) <= {"method", "path_prefix", "headers"}
            and all(isinstance(value.get(part, ""), str) for part in ("method", "path_prefix"))
            and isinstance(value.get("headers", {}), dict)
            and all(isinstance(text, str) for text in value.get("headers", {}).values()))


def is_base64(text):
    try:
        base64.b64decode(text, validate=True)
    except ValueError:
        return False
    return True


def rule_matches(match, request):
    if "method" in match and match["method"] != request.method:
        return False
    if not request.path.startswith(match.get("path_prefix", "")):
        return False
    for name, prefix in match.get("headers", {}).items():
        value = request.header(name)
        if value is None or not value.startswith(prefix):
            return False
    return True
