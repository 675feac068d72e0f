"""The request log: one JSON line per request, written and flushed as soon as it is answered.

Each line holds "method", "target" (raw, as sent), "headers" ([name, value] pairs in the order
received, names as sent), "body_length" (request body bytes read), "time" (seconds since the
epoch when the request line arrived), "status" (the status answered, or null when the connection
was closed without a reply), "connection" (a number per TCP connection), "form" (the fields of a
folder or file operation's form body) and, when the fault plan acted, "faults" (the action names).
No other body is logged: uploads are large and the sign-in's forms hold a password. Safe to use
from every thread.
"""

import json
import threading

from .form_body import FormError, read_form

OPERATION_PATHS = ("/v1/folders", "/v1/files")


def operation_form(request):
    """The form fields of a folder or file operation, or None for any other request."""
    if not request.body or not request.path.startswith(OPERATION_PATHS):
        return None
    try:
        return read_form(request)
    except FormError:
        return None


class RequestLog:
    def __init__(self, path):
        self._stream = open(path, "a", encoding="utf-8") if path else None
        self._lock = threading.Lock()

    def record(self, request, received_at, connection_id, status, actions):
        entry = {
            "method": request.method,
            "target": request.target,
            "headers": [[name, value] for name, value in request.headers],
            "body_length": request.body_read,
            "time": received_at,
            "status": status,
            "connection": connection_id,
        }
        form = operation_form(request)
        if form is not None:
            entry["form"] = form
        if actions.acted:
            entry["faults"] = list(actions.acted)
        line = json.dumps(entry, ensure_ascii=False) + "\n"
        with self._lock:
            if self._stream is not None:
                self._stream.write(line)
                self._stream.flush()

    def close(self):
        if self._stream is not None:
            with self._lock:
                self._stream.close()
                self._stream = None
