"""The actions of the fault plan: their names, the kind of value each takes and the value that
stands when no rule sets it. `Actions` is that table: one field per action on requests, and for
one request the values of the rules that matched it. "max_connections" acts on connections
rather than on requests and is in `CONNECTION_ACTIONS`. The plan's validation and its merging
of rules take every name and kind from here.
"""

import base64
from dataclasses import dataclass, field, fields
from typing import Callable


def is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def is_base64(value):
    try:
        base64.b64decode(value, validate=True)
    except ValueError:
        return False
    return True


@dataclass(frozen=True)
class Kind:
    """The values an action accepts, and how its value is read: JSON numbers become int or
    float here, so that no reader of an action converts it."""

    fits: Callable[[object], bool]
    read: Callable[[object], object]


WHOLE_NUMBER = Kind(is_number, int)
NUMBER = Kind(is_number, float)
SWITCH = Kind(lambda value: isinstance(value, bool), bool)
TEXT = Kind(lambda value: isinstance(value, str), str)
BASE64_TEXT = Kind(lambda value: isinstance(value, str) and is_base64(value), str)


def action(kind, default=None):
    """A field of `Actions`: an action of `kind`, `default` when no rule sets it."""
    return field(default=default, metadata={"kind": kind})


@dataclass(frozen=True)
class Actions:
    """What the fault plan does to one request (README.md says what each action does).

    `acted` names the actions that the matching rules set, in name order, as the request log
    lists them."""

    # Instead of the reply, or before it.
    status: int | None = action(WHOLE_NUMBER)
    close: bool = action(SWITCH, False)
    status_line_only: int | None = action(WHOLE_NUMBER)
    raw_reply: str | None = action(TEXT)
    reject_continue: int | None = action(WHOLE_NUMBER)
    wait_for_answers: int = action(WHOLE_NUMBER, 0)
    stall_seconds: float = action(NUMBER, 0)
    idle_close_seconds: float | None = action(NUMBER)
    # The reply's head and the framing of its body.
    long_header: int | None = action(WHOLE_NUMBER)
    add_header: str | None = action(TEXT)
    lowercase_headers: bool = action(SWITCH, False)
    no_content_length: bool = action(SWITCH, False)
    content_length: int | None = action(WHOLE_NUMBER)
    transfer_encoding: str | None = action(TEXT)
    chunked: int | None = action(WHOLE_NUMBER)
    malformed_chunk: bool = action(SWITCH, False)
    partial_body: int | None = action(WHOLE_NUMBER)
    rate_bytes_per_second: float = action(NUMBER, 0)
    # The reply's body, whatever the route.
    body: str | None = action(TEXT)
    body_base64: str | None = action(BASE64_TEXT)
    body_prefix: str | None = action(TEXT)
    # What the routes answer.
    ignore_range: bool = action(SWITCH, False)
    wrong_range_length: int = action(WHOLE_NUMBER, 0)
    shift_range: int = action(WHOLE_NUMBER, 0)
    range_total_delta: int = action(WHOLE_NUMBER, 0)
    millisecond_times: bool = action(SWITCH, False)
    reverse_entries: bool = action(SWITCH, False)
    profile_error: bool = action(SWITCH, False)
    skip_confirm: bool = action(SWITCH, False)
    http_location: bool = action(SWITCH, False)

    acted: tuple = ()

    @classmethod
    def of(cls, values):
        """The actions that `values` (action name -> value as the plan states it) set."""
        read = {name: REQUEST_ACTIONS[name].read(value) for name, value in values.items()}
        return cls(**read, acted=tuple(sorted(values)))


REQUEST_ACTIONS = {each.name: each.metadata["kind"] for each in fields(Actions)
                   if "kind" in each.metadata}
CONNECTION_ACTIONS = {"max_connections": WHOLE_NUMBER}
KNOWN_ACTIONS = REQUEST_ACTIONS | CONNECTION_ACTIONS
