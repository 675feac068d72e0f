"""The local Kumulo service: the cloud service's REST interface over TLS on loopback. The script
`service/kumulo_service.py` runs `main`.

Usage: kumulo_service.py --root DIR --port N --cert C --key K [--host 127.0.0.1]
       [--settings FILE] [--log FILE] [--faults FILE] [--tokens FILE] [--user U]
       [--password P] [--skip-confirm] [--http-location]

Prints "listening on HOST:PORT" once it accepts connections (port 0 picks a free port) and
stops cleanly on SIGTERM or SIGINT. Each connection is served by a thread of its own. While
the fault plan holds "max_connections": n, a connection accepted when n are live is closed at
once, before its TLS handshake, and neither logged nor numbered.
"""

import argparse
import itertools
import signal
import socket
import ssl
import sys
import threading

from .access_tokens import TokenStore
from .account import Account
from .connection import Connection
from .faults import FaultPlan
from .live_connections import LiveConnections
from .request_log import RequestLog
from .settings import load_settings
from .signin_state import SignInState


class Stop(Exception):
    """Raised by the signal handlers to leave the accept loop."""


class Service:
    """What every connection shares; each part locks itself."""

    def __init__(self, options, settings):
        self.settings = settings
        self.account = Account(options.root)
        self.tokens = TokenStore(options.tokens)
        self.faults = FaultPlan(options.faults)
        self.live_connections = LiveConnections()
        self.log = RequestLog(options.log)
        self.signin = SignInState(options.skip_confirm, options.http_location)
        self.port = None


def parse_options(argv):
    parser = argparse.ArgumentParser(description="Local stand-in of the Kumulo REST service.")
    parser.add_argument("--root", required=True, help="directory that holds the account")
    parser.add_argument("--port", type=int, help="port to listen on; 0 picks a free one")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on")
    parser.add_argument("--cert", help="PEM server certificate (chain)")
    parser.add_argument("--key", help="PEM private key of the certificate")
    parser.add_argument("--settings", help="kumulo_settings.json written by the build")
    parser.add_argument("--log", help="request log, one JSON line per request")
    parser.add_argument("--faults", help="fault plan, a JSON list of rules")
    parser.add_argument("--tokens", help="file of access tokens to accept, one per line")
    parser.add_argument("--user", help="e-mail address of the demo account")
    parser.add_argument("--password", help="password of the demo account")
    parser.add_argument("--skip-confirm", action="store_true",
                        help="redirect to the code at once, without the confirmation page")
    parser.add_argument("--http-location", action="store_true",
                        help="let the sign-in redirect start with http://")
    return parser.parse_args(argv)


def complete_settings(options):
    settings = load_settings(options.settings)
    settings.user = options.user or settings.user
    settings.password = options.password or settings.password
    options.port = options.port if options.port is not None else settings.port
    options.cert = options.cert or settings.server_cert
    options.key = options.key or settings.server_key
    missing = [name for name in ("port", "cert", "key") if getattr(options, name) is None]
    if missing:
        sys.exit(f"kumulo_service: missing --{', --'.join(missing)}")
    return settings


def listen(options):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options.cert, options.key)
    listener = socket.create_server((options.host, options.port), backlog=128)
    return context, listener


# A signal may be delivered to any thread, and then it does not interrupt the main thread's
# accept: waking up now and then lets the main thread run the handler without delay.
ACCEPT_WAKEUP_SECONDS = 0.2


def serve(service, context, listener):
    numbers = itertools.count(1)
    listener.settimeout(ACCEPT_WAKEUP_SECONDS)
    while True:
        try:
            sock, _ = listener.accept()
        except TimeoutError:
            continue
        limit, plan = service.faults.connection_limit()
        if not service.live_connections.admit(limit, plan):
            sock.close()  # before the TLS handshake, as a server at its connection limit does
            continue
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        tls = context.wrap_socket(sock, server_side=True, do_handshake_on_connect=False)
        connection = Connection(service, tls, next(numbers), plan)
        # A daemon thread: a reply stalled or paced by the fault plan never delays the stop.
        threading.Thread(target=connection.run, daemon=True).start()


def raise_stop(signum, frame):
    raise Stop()


def main(argv):
    options = parse_options(argv)
    settings = complete_settings(options)
    service = Service(options, settings)
    context, listener = listen(options)
    service.port = listener.getsockname()[1]
    try:
        signal.signal(signal.SIGTERM, raise_stop)
        signal.signal(signal.SIGINT, raise_stop)
        print(f"listening on {options.host}:{service.port}", flush=True)
        serve(service, context, listener)
    except Stop:
        pass
    finally:
        listener.close()
        service.log.close()
    return 0
