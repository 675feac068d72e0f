"""What the sign-in remembers: browser sessions, pending access requests and issued codes.

A session starts when the login page is shown (a session id and a CSRF value, both sent as
cookies). Signing in replaces the session id, so a client must take the cookie of the login
reply. Authorization codes can be redeemed once, within ten minutes. Safe for every thread.
"""

import secrets
import threading
import time
from dataclasses import dataclass, field

CODE_LIFETIME_SECONDS = 600


@dataclass
class Session:
    sid: str
    csrf: str
    user: str | None = None
    requests: set = field(default_factory=set)


class SignInState:
    def __init__(self, skip_confirm=False, http_location=False):
        self.skip_confirm = skip_confirm
        self.http_location = http_location
        self._lock = threading.Lock()
        self._sessions = {}
        self._codes = {}

    def new_session(self):
        session = Session(secrets.token_hex(16), secrets.token_hex(16))
        with self._lock:
            self._sessions[session.sid] = session
        return session

    def session(self, sid):
        with self._lock:
            return self._sessions.get(sid)

    def sign_in(self, session, user):
        """Marks the session signed in under a new id; returns the id of a new access request."""
        request_id = secrets.token_hex(8)
        with self._lock:
            del self._sessions[session.sid]
            session.sid, session.user = secrets.token_hex(16), user
            session.requests.add(request_id)
            self._sessions[session.sid] = session
        return request_id

    def issue_code(self):
        code = secrets.token_hex(16)
        with self._lock:
            self._codes[code] = time.monotonic() + CODE_LIFETIME_SECONDS
        return code

    def redeem(self, code):
        """True once for a code that was issued and has not expired."""
        with self._lock:
            expiry = self._codes.pop(code, None)
        return expiry is not None and time.monotonic() < expiry
