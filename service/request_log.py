"""The request log: one JSON line per request, written and flushed as soon as it is answered.

Each line holds "method", "target" (raw, as sent), "headers" ([name, value] pairs in the order
received, names as sent), "body_length" (request body bytes read), "time" (seconds since the
epoch when the request line arrived), "status" (the status answered, or null when the connection
was closed without a reply), "connection" (a number per TCP connection) and, when the fault plan
acted, "faults" (the action names). Bodies are never logged. Safe to use from every thread.
"""

import json
import threading


class RequestLog:
    def __init__(self, path):
        self._stream = open(path, "a", encoding="utf-8") if path else None
        self._lock = threading.Lock()

    def record(self, request, received_at, connection_id, status, faults):
        entry = {
            "method": request.method,
            "target": request.target,
            "headers": [[name, value] for name, value in request.headers],
            "body_length": request.body_read,
            "time": received_at,
            "status": status,
            "connection": connection_id,
        }
        if faults:
            entry["faults"] = sorted(faults)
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
