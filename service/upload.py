"""Multipart upload: POST /v1/files<folder>/ with one part "file", streamed to disk.

The body must be exactly: "--" boundary CRLF, the part headers, CRLF, the file bytes, then
CRLF "--" boundary "--" CRLF. The file's length follows from Content-Length. Bytes go to a
hidden partial file in the target folder, which replaces any file of that name only when the
whole body has arrived and its closing boundary is right; otherwise the partial file is removed.
"""

import os
import re
import secrets

from .account import UPLOAD_PREFIX, valid_name
from .listing import entry_for
from .wire import error_reply, json_reply

PIECE = 1 << 20
MAX_PART_HEAD = 65536
BOUNDARY = re.compile(r'multipart/form-data;\s*boundary="?([^";]+)"?', re.IGNORECASE)
FILENAME = re.compile(r'^form-data; name="file"; filename="(.*)"$')


class UploadRefused(Exception):
    pass


def precheck(service, request):
    """The error reply that refuses the upload into the folder at the path parameter "folder"
    before its body is read, or None."""
    encoded_folder = request.path_parameters["folder"]
    if service.account.folder(encoded_folder) is None:
        return error_reply(404, f"no folder at {encoded_folder}")
    if boundary_of(request) is None:
        return error_reply(400, "Content-Type must be multipart/form-data with a boundary")
    return None


def boundary_of(request):
    match = BOUNDARY.fullmatch((request.header("Content-Type") or "").strip())
    return match.group(1).encode("latin-1") if match else None


def upload(service, request, actions):
    refusal = precheck(service, request)
    if refusal:
        return refusal
    account = service.account
    folder, _ = account.folder(request.path_parameters["folder"])
    boundary = boundary_of(request)
    try:
        head, name = read_part_head(request, boundary)
        if account.is_hidden(folder + [name]):
            raise UploadRefused(f"{name!r} is reserved by the service")
        tail = b"\r\n--" + boundary + b"--\r\n"
        file_length = request.content_length - len(head) - len(tail)
        if file_length < 0:
            raise UploadRefused("Content-Length is shorter than the multipart frame")
        store(account, request, folder + [name], file_length, tail)
    except UploadRefused as problem:
        return error_reply(400, str(problem))
    return json_reply(200, {"result": entry_for(account, folder + [name])})


def read_part_head(request, boundary):
    """Reads the boundary line and the part headers; returns (their bytes, the file name)."""
    lines = []
    while sum(map(len, lines)) < MAX_PART_HEAD:
        allowed = min(MAX_PART_HEAD, request.content_length - request.body_read)
        line = request.rfile.readline(allowed) if allowed > 0 else b""
        request.body_read += len(line)
        if not line.endswith(b"\r\n"):
            raise UploadRefused("the multipart head ends too early")
        lines.append(line)
        if line == b"\r\n":
            break
    if lines[0] != b"--" + boundary + b"\r\n" or lines[-1] != b"\r\n":
        raise UploadRefused("the body does not start with the boundary and part headers")
    headers = dict(line.decode("utf-8", "replace")[:-2].split(": ", 1)
                   for line in lines[1:-1] if ": " in line.decode("latin-1"))
    match = FILENAME.match(headers.get("Content-Disposition", ""))
    if match is None or not valid_name(match.group(1)):
        raise UploadRefused("the part must be form-data named \"file\" with a usable filename")
    return b"".join(lines), match.group(1)


def store(account, request, names, length, tail):
    """Streams `length` file bytes and the closing boundary; puts the file in place."""
    final = account.disk_path(names)
    if os.path.isdir(final):
        raise UploadRefused(f"{names[-1]!r} is a folder")
    partial = os.path.join(os.path.dirname(final), UPLOAD_PREFIX + secrets.token_hex(8))
    try:
        with open(partial, "wb") as out:
            copy_body(request, out, length)
        ending = request.rfile.read(len(tail))
        request.body_read += len(ending)
        if ending != tail:
            raise UploadRefused("the body does not end with the closing boundary")
        os.replace(partial, final)
    finally:
        if os.path.exists(partial):
            os.unlink(partial)


def copy_body(request, out, length):
    buffer = bytearray(min(PIECE, max(length, 1)))
    view = memoryview(buffer)
    remaining = length
    while remaining > 0:
        got = request.rfile.readinto(view[:min(remaining, len(buffer))])
        if not got:
            raise ConnectionError("the client closed the connection inside the upload")
        out.write(view[:got])
        request.body_read += got
        remaining -= got
