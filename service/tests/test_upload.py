"""Multipart uploads with "Expect: 100-continue", with and without a valid token."""

import json
import os
import socket
import time
import unittest

from .harness import ServiceTestCase, with_token

VAULT = "Kumulo Vault Store"
BOUNDARY = "-" * 32 + "Ab3dE5gH7jK9mN1pQ3sT5vW7yZ9b1d3F"


def multipart(filename, data, boundary=BOUNDARY):
    head = (f"--{boundary}\r\nContent-Disposition: form-data; name=\"file\"; "
            f"filename=\"{filename}\"\r\nContent-Type: application/octet-stream\r\n\r\n")
    return head.encode("utf-8") + data + f"\r\n--{boundary}--\r\n".encode()


class Upload:
    """One upload over a raw TLS socket: the head, then the body only after an interim 100."""

    def __init__(self, test, target, body):
        self.test = test
        plain = socket.create_connection(("127.0.0.1", test.port), timeout=30)
        self.sock = test.tls_context().wrap_socket(plain, server_hostname="localhost")
        test.addCleanup(self.sock.close)
        head = (f"POST {target} HTTP/1.1\r\nContent-Length: {len(body)}"
                f"\r\nContent-Type: multipart/form-data; boundary={BOUNDARY}\r\n"
                "Expect: 100-continue\r\nHost: localhost\r\n\r\n")
        self.sock.sendall(head.encode())
        self.reader = self.sock.makefile("rb")
        self.first_line = self.reader.readline()
        self.body = body

    def finish(self, send_body=True):
        """Sends the body after the 100 and returns (status, parsed JSON reply)."""
        line = self.first_line
        if line.startswith(b"HTTP/1.1 100 "):
            self.test.assertEqual(self.reader.readline(), b"\r\n", "a 100 carries no headers")
            if send_body:
                self.sock.sendall(self.body)
            line = self.reader.readline()
        headers = {}
        while (header := self.reader.readline()) != b"\r\n":
            name, _, value = header.decode().partition(": ")
            headers[name] = value.strip()
        body = self.reader.read(int(headers["Content-Length"]))
        return int(line.split()[1]), json.loads(body)


class UploadTest(ServiceTestCase):
    def folder_path(self, *names):
        path = "/"
        for name in names:
            items = self.get_json(with_token(f"/v1/folders{path}"))["result"]["items"]
            path = next(item["path"] for item in items if item["name"] == name)
        return path

    def read(self, *names):
        with open(os.path.join(self.root, *names), "rb") as stream:
            return stream.read()

    def test_upload_with_valid_token_gets_100_then_stores_the_file(self):
        vault = self.folder_path(VAULT)
        data = os.urandom(3 * 1024 * 1024 + 5)
        cases = [(f"/v1/files{vault}/", "big.bin", data, (VAULT, "big.bin")),
                 ("/v1/files//", "ëmpty ✓.txt", b"", ("ëmpty ✓.txt",)),
                 (f"/v1/files{vault}/", "big.bin", b"replaced", (VAULT, "big.bin"))]
        for target, name, content, where in cases:
            with self.subTest(name=name, size=len(content)):
                upload = Upload(self, with_token(target), multipart(name, content))
                self.assertEqual(upload.first_line, b"HTTP/1.1 100 Continue\r\n")
                status, reply = upload.finish()
                self.assertEqual(status, 200, reply)
                self.assertEqual((reply["result"]["name"], reply["result"]["size"]),
                                 (name, len(content)))
                self.assertEqual(self.read(*where), content)
        self.assertEqual(sorted(os.listdir(os.path.join(self.root, VAULT))), ["big.bin"])

    def test_refused_before_the_body_without_100(self):
        vault = self.folder_path(VAULT)
        self.write_faults([{"match": {"path_prefix": "/v1/files/Z"}, "reject_continue": 417}])
        cases = [(f"/v1/files{vault}/?access_token=wrong", 401),
                 (with_token("/v1/files/bm9uZQ==/"), 404),
                 (with_token("/v1/files/ZG9jcw==/"), 417)]
        os.makedirs(os.path.join(self.root, "docs"))
        for target, expected in cases:
            with self.subTest(target=target):
                upload = Upload(self, target, multipart("x.bin", b"data"))
                status, reply = upload.finish(send_body=False)
                self.assertEqual((status, reply["error"]["code"]), (expected, expected))
                self.assertEqual(upload.reader.read(), b"", "connection closed after refusal")
        self.assertEqual([entry["body_length"] for entry in self.log_entries()[-3:]], [0, 0, 0])
        self.assertFalse(os.path.exists(os.path.join(self.root, VAULT, "x.bin")))

    def test_malformed_bodies_are_400_and_leave_no_file(self):
        target = with_token(f"/v1/files{self.folder_path(VAULT)}/")
        good = multipart("m.bin", b"payload")
        cases = [good[:-4] + b"XX\r\n", good.replace(b'name="file"', b'name="data"'),
                 multipart("../m.bin", b"payload"), multipart(".upload-1", b"payload"),
                 b"x" * len(good)]
        for body in cases:
            with self.subTest(body=body[:20]):
                status, reply = Upload(self, target, body).finish()
                self.assertEqual(status, 400, reply)
        self.assertEqual(os.listdir(os.path.join(self.root, VAULT)), [])
        mounts_upload = multipart(".mounts.json", b"{}")
        status, _ = Upload(self, with_token("/v1/files//"), mounts_upload).finish()
        self.assertEqual(status, 400)
        self.assertFalse(os.path.exists(os.path.join(self.root, ".mounts.json")))

    def test_broken_off_upload_leaves_no_partial_file(self):
        target = with_token(f"/v1/files{self.folder_path(VAULT)}/")
        body = multipart("cut.bin", os.urandom(100000))
        upload = Upload(self, target, body)
        upload.sock.sendall(body[:50000])
        upload.reader.close()
        upload.sock.close()
        time.sleep(0.5)
        self.assertEqual(os.listdir(os.path.join(self.root, VAULT)), [])

    def test_curl_form_upload(self):
        source = os.path.join(self.work, "from curl.txt")
        with open(source, "wb") as stream:
            stream.write(b"curl data" * 200000)
        url = self.url(with_token(f"/v1/files{self.folder_path(VAULT)}/"))
        result = self.curl("-F", f"file=@{source}", url)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(json.loads(result.stdout)["result"]["name"], "from curl.txt")
        self.assertEqual(self.read(VAULT, "from curl.txt"), b"curl data" * 200000)
        headers = dict(self.log_entries()[-1]["headers"])
        self.assertEqual(headers["Expect"], "100-continue")


if __name__ == "__main__":
    unittest.main()
