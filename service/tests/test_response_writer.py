"""How a reply is rendered on the wire, in-process: the writer is handed a socket that records
the bytes, so every byte of the head and the framing of the body can be checked exactly."""

import os
import shutil
import tempfile
import unittest

from ..fault_actions import Actions
from ..response_writer import write_response
from ..wire import FileBody, Response

TEXT = b"hello world!!"  # 13 bytes
CONTENT = bytes(range(256))


class RecordingSocket:
    """Stands in for a connection's socket: keeps every write."""

    def __init__(self):
        self.writes = []

    def sendall(self, data):
        self.writes.append(bytes(data))

    @property
    def sent(self):
        return b"".join(self.writes)


def text_reply(body=TEXT, close=False):
    return Response(200, [("Content-Type", "text/plain")], body, close=close)


def write(response, **actions):
    """(the socket with what was written, whether the connection must close)."""
    sock = RecordingSocket()
    closes = write_response(sock, response, Actions(**actions))
    return sock, closes


def framing_lines(head):
    return [line for line in head.split(b"\r\n")[1:]
            if line.lower().startswith((b"content-length:", b"transfer-encoding:"))]


class ResponseWriterTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.mkdtemp(prefix="kumulo-writer-")
        self.addCleanup(shutil.rmtree, folder, True)
        self.file = os.path.join(folder, "content.bin")
        with open(self.file, "wb") as stream:
            stream.write(CONTENT)

    def file_reply(self, offset=100, length=50):
        headers = [("Content-Type", "application/octet-stream"),
                   ("Content-Range", f"bytes {offset}-{offset + length - 1}/256")]
        return Response(206, headers, file_body=FileBody(self.file, offset, length))

    def test_head_and_body_go_out_in_one_write_with_their_content_length(self):
        sock, closes = write(text_reply())
        self.assertEqual(sock.writes, [b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                       b"Content-Length: 13\r\n\r\nhello world!!"])
        self.assertFalse(closes)
        sock, closes = write(self.file_reply())
        self.assertEqual(sock.writes, [b"HTTP/1.1 206 Partial Content\r\n"
                                       b"Content-Type: application/octet-stream\r\n"
                                       b"Content-Range: bytes 100-149/256\r\n"
                                       b"Content-Length: 50\r\n\r\n" + CONTENT[100:150]])
        self.assertFalse(closes)

    def test_a_reply_that_closes_says_so(self):
        sock, closes = write(text_reply(close=True))
        self.assertIn(b"\r\nContent-Length: 13\r\nConnection: close\r\n\r\n", sock.sent)
        self.assertTrue(closes)

    def test_framing_actions(self):
        cases = [  # body, actions, framing header lines, bytes after the head, connection closes
            (TEXT, {"chunked": 4}, [b"Transfer-Encoding: chunked"],
             b"4\r\nhell\r\n4\r\no wo\r\n4\r\nrld!\r\n1\r\n!\r\n0\r\n\r\n", False),
            (TEXT, {"chunked": 100}, [b"Transfer-Encoding: chunked"],
             b"d\r\nhello world!!\r\n0\r\n\r\n", False),
            (b"", {"chunked": 4}, [b"Transfer-Encoding: chunked"], b"0\r\n\r\n", False),
            (TEXT, {"malformed_chunk": True}, [b"Transfer-Encoding: chunked"],
             b"zz\r\nhello world!!\r\n0\r\n\r\n", False),
            (TEXT, {"malformed_chunk": True, "chunked": 8}, [b"Transfer-Encoding: chunked"],
             b"zz\r\nhello wo\r\n5\r\nrld!!\r\n0\r\n\r\n", False),
            (TEXT, {"chunked": 4, "partial_body": 10}, [b"Transfer-Encoding: chunked"],
             b"4\r\nhell\r\n4", True),
            (TEXT, {"partial_body": 3}, [b"Content-Length: 13"], b"hel", True),
            (TEXT, {"content_length": 3}, [b"Content-Length: 3"], b"hel", True),
            (TEXT, {"content_length": 100}, [b"Content-Length: 100"], TEXT, True),
            (TEXT, {"no_content_length": True}, [], TEXT, True),
            (TEXT, {"transfer_encoding": "gzip"}, [b"Transfer-Encoding: gzip"], TEXT, True),
        ]
        for body, actions, framing, wire, closes in cases:
            with self.subTest(actions=actions, body=body):
                sock, closing = write(text_reply(body), **actions)
                head, rest = sock.sent.split(b"\r\n\r\n", 1)
                self.assertEqual(framing_lines(head), framing)
                self.assertEqual(rest, wire)
                self.assertEqual(closing, closes)

    def test_chunks_and_cuts_apply_to_a_file_body_as_to_one_in_memory(self):
        sock, _ = write(self.file_reply(0, 20), chunked=16)
        self.assertTrue(sock.sent.endswith(b"\r\n\r\n10\r\n" + CONTENT[:16] + b"\r\n4\r\n" +
                                           CONTENT[16:20] + b"\r\n0\r\n\r\n"))
        sock, closes = write(self.file_reply(0, 200), content_length=10)
        self.assertTrue(sock.sent.endswith(b"Content-Length: 10\r\n\r\n" + CONTENT[:10]))
        self.assertTrue(closes)

    def test_head_in_lower_case_with_a_long_header_and_an_added_line_as_given(self):
        sock, closes = write(text_reply(b"hi", close=True), lowercase_headers=True,
                             long_header=3, add_header="Content-Encoding: gzip")
        self.assertEqual(sock.sent, b"HTTP/1.1 200 OK\r\ncontent-type: text/plain\r\n"
                                    b"x-long: lll\r\ncontent-length: 2\r\nconnection: close\r\n"
                                    b"Content-Encoding: gzip\r\n\r\nhi")
        self.assertTrue(closes)
        for actions in ({"lowercase_headers": True}, {"add_header": "Content-Encoding: gzip"},
                        {"long_header": 100000}):
            with self.subTest(actions=actions):
                self.assertFalse(write(text_reply(), **actions)[1], "the connection stays open")

    def test_body_actions_replace_or_prefix_the_body_keeping_status_and_headers(self):
        cases = [  # actions, bytes after the head
            ({"body": "<p>caf\u00e9</p>"}, "<p>caf\u00e9</p>".encode()),
            ({"body": ""}, b""),
            ({"body_base64": "AP8="}, b"\x00\xff"),
            ({"body": "text", "body_base64": "AP8="}, b"text"),
            ({"body_prefix": "\ufeff"}, b"\xef\xbb\xbf" + CONTENT[100:150]),
            ({"body_prefix": "\u00e9", "body": "{}"}, b"\xc3\xa9{}"),
        ]
        for actions, body in cases:
            with self.subTest(actions=actions):
                sock, closes = write(self.file_reply(), **actions)
                head, rest = sock.sent.split(b"\r\n\r\n", 1)
                self.assertEqual(head, b"HTTP/1.1 206 Partial Content\r\n"
                                       b"Content-Type: application/octet-stream\r\n"
                                       b"Content-Range: bytes 100-149/256\r\n"
                                       b"Content-Length: %d" % len(body))
                self.assertEqual(rest, body)
                self.assertFalse(closes)

    def test_a_file_that_shrank_ends_the_reply_with_what_it_holds(self):
        sock = RecordingSocket()
        with self.assertRaises(OSError):
            write_response(sock, self.file_reply(200, 100), Actions())
        self.assertTrue(sock.sent.endswith(b"Content-Length: 100\r\n\r\n" + CONTENT[200:]))


if __name__ == "__main__":
    unittest.main()
