"""Checks of a request head that decide whether it can be served at all and whether its
connection stays open afterwards."""


def framing_problem(request):
    """Why the request head cannot be served, or None. Fills `content_length`."""
    if request.header_count("Host") != 1:
        return f"exactly one Host header is required, got {request.header_count('Host')}"
    if request.header("Transfer-Encoding") is not None:
        return "request bodies with Transfer-Encoding are not accepted"
    if request.header_count("Content-Length") > 1:
        return "more than one Content-Length header"
    length = request.header("Content-Length") or "0"
    if not (length.isascii() and length.isdigit()):
        return f"bad Content-Length {length!r}"
    request.content_length = int(length)
    expect = request.header("Expect")
    if expect is not None and expect.lower() != "100-continue":
        return f"unsupported Expect {expect!r}"
    return None


def is_continue_expected(request):
    return (request.header("Expect") or "").lower() == "100-continue"


def wants_close(request):
    connection = (request.header("Connection") or "").lower()
    return connection == "close" or (request.version == "HTTP/1.0" and connection != "keep-alive")
