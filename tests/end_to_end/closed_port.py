"""A port on the loopback interface where nothing answers, for runs that must find no service: a
socket bound to it that never listens makes connections there fail at once, and keeps any other
process off the port while it is open."""
import contextlib
import socket


@contextlib.contextmanager
def closed_port():
    """The port, for as long as the `with` block lasts."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as sock:
        sock.bind(("127.0.0.1", 0))
        yield sock.getsockname()[1]
