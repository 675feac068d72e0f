"""One TCP connection: the TLS handshake, then requests answered one after the other on the
persistent connection until the client closes it, an idle limit runs out or a fault ends it.

Runs on a thread of its own. Every request is logged once it is answered (or dropped).
"""

import ssl
import time
import traceback

from . import router
from .fault_actions import Actions
from .request_checks import framing_problem, is_continue_expected, wants_close
from .response_writer import write_response
from .wire import BadRequest, error_reply, read_request_head, status_line

HANDSHAKE_SECONDS = 20
BODY_SECONDS = 120
MAX_FORM_BODY = 1 << 20
CONTINUE = b"HTTP/1.1 100 Continue\r\n\r\n"


class Connection:
    def __init__(self, service, sock, connection_id, plan):
        self.service = service
        self.sock = sock
        self.id = connection_id
        self.plan = plan  # the reading of the fault plan it was admitted under
        self.idle_seconds = None
        self.rfile = None

    def run(self):
        try:
            self.sock.settimeout(HANDSHAKE_SECONDS)
            self.sock.do_handshake()
            self.rfile = self.sock.makefile("rb", buffering=1 << 16)
            while self.serve_next():
                pass
        except (OSError, ssl.SSLError):
            pass
        finally:
            # The reader shares the socket; the descriptor closes only when both are closed.
            if self.rfile is not None:
                self.rfile.close()
            self.sock.close()
            self.service.live_connections.release(self.plan)

    def serve_next(self):
        """Answers one request; False when the connection is to be closed."""
        self.sock.settimeout(self.idle_seconds)
        try:
            request = read_request_head(self.rfile)
        except TimeoutError:
            return False
        except BadRequest as problem:
            write_response(self.sock, close_after(error_reply(400, str(problem))), Actions())
            return False
        if request is None:
            return False
        received_at = time.time()
        self.sock.settimeout(BODY_SECONDS)
        request.rfile = self.rfile
        actions = self.service.faults.actions_for(request)
        keep_open = self.answer(request, actions, received_at)
        if actions.idle_close_seconds is not None:
            self.idle_seconds = actions.idle_close_seconds
        return keep_open

    def answer(self, request, actions, received_at):
        """Sends the reply; returns whether the connection stays open. The request is logged
        just before its reply goes out, so a client that has the reply finds it in the log."""
        def record(status):
            self.service.log.record(request, received_at, self.id, status, actions)

        if actions.wait_for_answers:
            self.service.faults.wait_for_answers(actions.wait_for_answers)
        if actions.stall_seconds:
            time.sleep(actions.stall_seconds)
        if actions.close:
            record(None)
            return False
        if actions.status_line_only is not None or actions.raw_reply is not None:
            code = actions.status_line_only or None
            record(code)
            raw = actions.raw_reply
            self.sock.sendall(raw.encode("utf-8") if raw is not None else status_line(code))
            return False
        try:
            response = self.prepare(request, actions)
        except BaseException:
            record(None)
            raise
        record(response.status)
        closing = write_response(self.sock, response, actions)
        self.service.faults.note_answered()
        unread = request.body_read < request.content_length
        return not (closing or unread or wants_close(request))

    def prepare(self, request, actions):
        """The response to send, after the interim 100 and the body read where they apply."""
        problem = framing_problem(request)
        if problem:
            return close_after(error_reply(400, problem))
        route = router.find_route(request)
        refusal = router.refusal_of(self.service, request, route, actions)
        if actions.status is not None:
            refusal = error_reply(actions.status, "the fault plan answers this request")
        if is_continue_expected(request):
            if actions.reject_continue is not None:
                refusal = error_reply(actions.reject_continue, "continue refused")
            if refusal:
                return close_after(refusal)
            self.sock.sendall(CONTINUE)
        if refusal:
            self.discard_body(request)
            return refusal
        if not route.streams_body:
            if request.content_length > MAX_FORM_BODY:
                return close_after(error_reply(413, "request body too large"))
            request.body = self.read_exactly(request, request.content_length)
        try:
            return route.handler(self.service, request, actions)
        except (ConnectionError, TimeoutError, ssl.SSLError):
            raise
        except Exception as failure:
            traceback.print_exc()
            return close_after(error_reply(500, f"internal error: {failure}"))

    def read_exactly(self, request, length):
        data = self.rfile.read(length)
        request.body_read += len(data)
        if len(data) < length:
            raise ConnectionError("the client closed the connection inside the body")
        return data

    def discard_body(self, request):
        if request.content_length <= MAX_FORM_BODY:
            self.read_exactly(request, request.content_length)


def close_after(response):
    response.close = True
    return response
