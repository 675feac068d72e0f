"""Writes a `Response` on a connection, honouring the faults that change how a reply looks.

The head and a small body go out in one write; a file body follows in 1 MiB pieces read from disk
into one reused buffer. Returns whether the connection must be closed afterwards.
"""

from wire import STREAM_PIECE, status_line


def write_response(sock, response, faults):
    """Sends `response`; `faults` is the merged action set of the fault plan for this request.

    Returns True when the connection has to be closed after this reply."""
    omit_length = bool(faults.get("no_content_length"))
    head = render_head(response, omit_length, bool(faults.get("lowercase_headers")))
    limit = faults.get("partial_body")
    length = response.body_length()
    sendable = length if limit is None else min(int(limit), length)
    if response.file_body is None:
        sock.sendall(head + response.body[:sendable])
    else:
        sock.sendall(head)
        stream_file(sock, response.file_body, sendable)
    return response.close or omit_length or limit is not None


def render_head(response, omit_length, lowercase):
    lines = [status_line(response.status)]
    headers = list(response.headers)
    if not omit_length:
        headers.append(("Content-Length", str(response.body_length())))
    if response.close:
        headers.append(("Connection", "close"))
    for name, value in headers:
        name = name.lower() if lowercase else name
        lines.append(f"{name}: {value}\r\n".encode("utf-8"))
    lines.append(b"\r\n")
    return b"".join(lines)


def stream_file(sock, file_body, length):
    """Sends `length` bytes of the file from its offset. A file that shrank while being sent
    raises OSError, so that the connection is dropped instead of the reply being completed with
    bytes the file does not hold."""
    buffer = bytearray(min(STREAM_PIECE, max(length, 1)))
    view = memoryview(buffer)
    with open(file_body.path, "rb", buffering=0) as source:
        source.seek(file_body.offset)
        remaining = length
        while remaining > 0:
            wanted = min(remaining, len(buffer))
            got = source.readinto(view[:wanted]) or 0
            if got == 0:
                raise OSError(f"{file_body.path} ended before the announced length")
            sock.sendall(view[:got])
            remaining -= got
