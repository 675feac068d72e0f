"""Writes a `Response` on a connection, honouring the faults that change how a reply looks.

The body faults ("body", "body_base64", "body_prefix") change the body first; "add_header" ends
the head with one more line, exactly as given. The head and a small body go out in one write; a
file body follows in 1 MiB pieces read from disk into one reused buffer; "rate_bytes_per_second"
paces the body. The body is framed by its Content-Length unless a fault frames it in chunks,
names another transfer coding, announces another length or none. Returns whether the connection
must be closed afterwards.
"""

from .body_faults import apply_body_faults
from .pacing import Pacer
from .wire import STREAM_PIECE, status_line


def write_response(sock, response, actions):
    """Sends `response` as the fault plan's `actions` for this request ask.

    Returns True when the connection has to be closed after this reply."""
    apply_body_faults(response, actions)
    framing = Framing(response, actions)
    body = BodyStream(sock, render_head(response, framing, actions), framing, actions)
    if response.body:
        body.write(response.body)
    if response.file_body is not None:
        stream_file(body, response.file_body)
    body.finish()
    return response.close or framing.closes or body.cut_short


class Framing:
    """What the head announces about the body and whether the connection survives the reply."""

    def __init__(self, response, actions):
        self.chunk_size = None
        self.coding = actions.transfer_encoding
        self.length = response.body_length()
        if actions.chunked is not None or actions.malformed_chunk:
            self.chunk_size = max(1, self.length if actions.chunked is None else actions.chunked)
            self.coding = "chunked"
        elif actions.content_length is not None:
            self.length = actions.content_length
        # Without a length or chunks the body ends where the connection does; a wrong length
        # leaves the client waiting for bytes that never come unless the connection ends.
        self.closes = bool(actions.no_content_length or actions.content_length is not None
                           or (self.coding and self.chunk_size is None))

    def headers(self, omit_length):
        if self.coding:
            return [("Transfer-Encoding", self.coding)]
        return [] if omit_length else [("Content-Length", str(self.length))]


def render_head(response, framing, actions):
    lines = [status_line(response.status)]
    headers = list(response.headers)
    if actions.long_header is not None:
        headers.append(("X-Long", "l" * actions.long_header))
    headers += framing.headers(actions.no_content_length)
    if response.close:
        headers.append(("Connection", "close"))
    for name, value in headers:
        name = name.lower() if actions.lowercase_headers else name
        lines.append(f"{name}: {value}\r\n".encode("utf-8"))
    if actions.add_header is not None:
        lines.append(actions.add_header.encode("utf-8") + b"\r\n")
    lines.append(b"\r\n")
    return b"".join(lines)


class BodyStream:
    """The bytes after the head: as they are or in chunks, cut off after the "partial_body" count
    of bytes on the wire (chunk framing included) or after an announced "content_length", and
    paced when the fault plan sets a rate."""

    def __init__(self, sock, head, framing, actions):
        rate = actions.rate_bytes_per_second
        self._sock = Pacer(sock, rate, len(head)) if rate > 0 else sock
        self._pending = head  # goes out with the first body bytes, in one write
        self._chunk_size = framing.chunk_size
        self._malformed = actions.malformed_chunk
        limits = [limit for limit in (actions.partial_body, actions.content_length)
                  if limit is not None]
        self._left = min(limits) if limits else None
        self.cut_short = actions.partial_body is not None

    def write(self, data):
        if self._chunk_size is None:
            self._emit(data)
            return
        for start in range(0, len(data), self._chunk_size):
            piece = bytes(data[start:start + self._chunk_size])
            size = "zz" if self._malformed else f"{len(piece):x}"
            self._malformed = False
            self._emit(f"{size}\r\n".encode() + piece + b"\r\n")

    def finish(self):
        self._emit(b"0\r\n\r\n" if self._chunk_size is not None else b"")

    @property
    def spent(self):
        return self._left == 0

    def _emit(self, data):
        if self._left is not None:
            data = data[:self._left]
            self._left -= len(data)
        if self._pending:
            data, self._pending = self._pending + bytes(data), b""
        if data:
            self._sock.sendall(data)


def stream_file(body, file_body):
    """Sends the file's bytes from its offset. A file that shrank while being sent raises OSError,
    so that the connection is dropped instead of the reply being completed with bytes the file
    does not hold."""
    buffer = bytearray(min(STREAM_PIECE, max(file_body.length, 1)))
    view = memoryview(buffer)
    with open(file_body.path, "rb", buffering=0) as source:
        source.seek(file_body.offset)
        remaining = file_body.length
        while remaining > 0 and not body.spent:
            wanted = min(remaining, len(buffer))
            got = source.readinto(view[:wanted]) or 0
            if got == 0:
                raise OSError(f"{file_body.path} ended before the announced length")
            body.write(view[:got])
            remaining -= got
