"""HTTP/1.1 framing: reading one request head from a connection and writing one response.

Requests are read from a buffered reader over the TLS socket; header names and values are kept
as received, in order, because tests check what the client sent (text is read as UTF-8; a byte
that is not UTF-8 shows as a \\xNN escape). Responses are written with large socket writes;
file bodies are streamed from disk in 1 MiB pieces and never held whole.
Nothing here is shared between connections.
"""

import http
import json
from dataclasses import dataclass, field
from urllib.parse import parse_qsl, unquote, urlsplit

MAX_LINE = 65536
MAX_HEADERS = 200
STREAM_PIECE = 1 << 20


class BadRequest(Exception):
    """The request head cannot be read as HTTP/1.1; the connection is answered 400 and closed."""


@dataclass
class Request:
    method: str
    target: str
    version: str
    headers: list
    path: str = ""
    query: dict = field(default_factory=dict)
    content_length: int = 0
    body: bytes = b""
    body_read: int = 0
    rfile: object = None
    path_parameters: dict = field(default_factory=dict)  # the router's: what the path names

    def header(self, name):
        """Value of the first header named `name` (any letter case), or None."""
        wanted = name.lower()
        return next((value for key, value in self.headers if key.lower() == wanted), None)

    def header_count(self, name):
        wanted = name.lower()
        return sum(1 for key, _ in self.headers if key.lower() == wanted)


def read_line(rfile):
    line = rfile.readline(MAX_LINE + 1)
    if len(line) > MAX_LINE:
        raise BadRequest("line too long")
    return line


def read_request_head(rfile):
    """Reads a request line and its header block. Returns None at a clean end of the stream."""
    line = read_line(rfile)
    if not line:
        return None
    parts = line.rstrip(b"\r\n").decode("utf-8", "backslashreplace").split(" ")
    if len(parts) != 3 or not parts[2].startswith("HTTP/"):
        raise BadRequest("malformed request line")
    request = Request(parts[0], parts[1], parts[2], read_headers(rfile))
    split_target(request)
    return request


def read_headers(rfile):
    headers = []
    while True:
        line = read_line(rfile)
        if line in (b"\r\n", b"\n"):
            return headers
        if not line or len(headers) >= MAX_HEADERS:
            raise BadRequest("incomplete header block")
        text = line.rstrip(b"\r\n").decode("utf-8", "backslashreplace")
        name, colon, value = text.partition(":")
        if not colon or not name or name != name.strip():
            raise BadRequest(f"malformed header line {text!r}")
        headers.append((name, value.lstrip(" \t")))


def split_target(request):
    """Fills the decoded path and the query of the target, in origin or absolute form."""
    target = request.target
    if target.startswith(("https://", "http://")):
        parts = urlsplit(target)
        raw_path, raw_query = parts.path or "/", parts.query
    elif target.startswith("/"):
        raw_path, _, raw_query = target.partition("?")
    else:
        raise BadRequest("request target is neither a path nor an absolute URL")
    request.path = unquote(raw_path)
    request.query = dict(parse_qsl(raw_query, keep_blank_values=True))


@dataclass
class FileBody:
    path: str
    offset: int
    length: int


@dataclass
class Response:
    """A reply; its body is `body`, followed by the bytes of `file_body` when it has one."""

    status: int
    headers: list = field(default_factory=list)
    body: bytes = b""
    file_body: FileBody | None = None
    close: bool = False

    def body_length(self):
        return len(self.body) + (self.file_body.length if self.file_body else 0)


def json_reply(status, value, headers=()):
    body = json.dumps(value, ensure_ascii=False).encode("utf-8")
    return Response(status, [("Content-Type", "application/json; charset=utf-8"), *headers], body)


def error_reply(status, message):
    return json_reply(status, {"error": {"code": status, "message": message}})


def status_line(status):
    try:
        reason = http.HTTPStatus(status).phrase
    except ValueError:
        reason = "Status"
    return f"HTTP/1.1 {status} {reason}\r\n".encode("latin-1")
