"""File download: GET /v1/files/<id>/ answers the whole file (200) or one byte range (206).

A "Range" header of the form "bytes=a-b", "bytes=a-" or "bytes=-n" selects one range; an end
beyond the file is cut at its end. A range that starts past the end, or a Range header of any
other form, is answered 416. The body is streamed from disk by the response writer.
Fault actions: "ignore_range" answers 200 with the whole file, and "wrong_range_length": d
answers a 206 whose body is d bytes longer (or shorter, for d < 0) than the range asked for,
within the file, with a Content-Range that states the bytes sent; "shift_range": d answers the
range moved d bytes later (earlier for d < 0), as far as the file allows, also with a
Content-Range that states the bytes sent; "range_total_delta": d states in a 206's Content-Range
a total size d bytes larger (smaller for d < 0) than the file's, as a file that changed after it
was listed would show, and sends the same bytes.
"""

import os
import re

from .wire import FileBody, Response, error_reply

RANGE = re.compile(r"bytes=(\d*)-(\d*)")


def download(service, request, actions):
    """Answers the file whose id is the path parameter "file_id"."""
    file_id = request.path_parameters["file_id"]
    found = service.account.file_by_id(file_id)
    if found is None:
        return error_reply(404, f"no file with id {file_id}")
    path = found[1]
    size = os.path.getsize(path)
    range_text = request.header("Range")
    if range_text is None or actions.ignore_range:
        return file_reply(200, path, 0, size, [])
    span = parse_range(range_text, size)
    if span is None:
        reply = error_reply(416, f"cannot serve range {range_text!r} of a {size}-byte file")
        reply.headers.append(("Content-Range", f"bytes */{size}"))
        return reply
    first, length = span
    first = min(max(0, first + actions.shift_range), size - 1)
    length = max(0, min(size - first, length + actions.wrong_range_length))
    total = size + actions.range_total_delta
    content_range = f"bytes {first}-{first + length - 1}/{total}"
    return file_reply(206, path, first, length, [("Content-Range", content_range)])


def parse_range(text, size):
    """(first byte, length) of a single byte range within a file of `size` bytes, or None."""
    match = RANGE.fullmatch(text.strip())
    if match is None or match.groups() == ("", ""):
        return None
    first_text, last_text = match.groups()
    if first_text == "":
        length = min(int(last_text), size)
        return (size - length, length) if length > 0 else None
    first = int(first_text)
    last = min(int(last_text), size - 1) if last_text else size - 1
    if first >= size or last < first:
        return None
    return first, last - first + 1


def file_reply(status, path, offset, length, extra_headers):
    headers = [("Content-Type", "application/octet-stream"), ("Accept-Ranges", "bytes"),
               *extra_headers]
    return Response(status, headers, file_body=FileBody(path, offset, length))
