"""Start and stop, request framing, the request log and the routes that are not data."""

import json
import signal
import socket
import subprocess
import sys
import unittest

from .harness import SERVICE, ServiceTestCase, certificates, raw_request, with_token


class ServiceTest(ServiceTestCase):
    def test_stops_cleanly_on_sigterm_and_sigint(self):
        self.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.process.wait(10), 0)
        _, cert, key = certificates()
        other = subprocess.Popen([sys.executable, SERVICE, "--root", self.root, "--port", "0",
                                  "--cert", cert, "--key", key], stdout=subprocess.PIPE)
        self.assertTrue(other.stdout.readline().startswith(b"listening on 127.0.0.1:"))
        other.send_signal(signal.SIGINT)
        self.assertEqual(other.wait(10), 0)
        other.stdout.close()

    def test_a_reply_stalled_for_long_does_not_hold_up_the_stop(self):
        self.write_faults([{"match": {"path_prefix": "/v1/user/profile"}, "stall_seconds": 600}])
        with socket.create_connection(("127.0.0.1", self.port), timeout=30) as plain:
            with self.tls_context().wrap_socket(plain, server_hostname="localhost") as stalled:
                stalled.sendall(raw_request("GET", with_token("/v1/user/profile")))
                self.assertEqual(self.request("GET", with_token("/v1/folders/"))[0], 200)
                self.process.send_signal(signal.SIGTERM)
                self.assertEqual(self.process.wait(10), 0)
                self.assertEqual(stalled.recv(100), b"")

    def test_log_records_what_was_sent_exactly(self):
        target = with_token("/v1/folders/?depth=0&x=%C3%A9+1")
        headers = [("Referer", "r"), ("cookie", "a=1"), ("Cookie", "b=2"),
                   ("Content-Type", "application/x-www-form-urlencoded"),
                   ("Content-Length", "3")]
        reply = self.raw_exchange(raw_request("GET", target, headers, b"abc") +
                                  raw_request("GET", target, [("Connection", "close")]))
        self.assertEqual(reply.count(b"HTTP/1.1 200 OK\r\n"), 2)
        first, second = self.log_entries()
        self.assertEqual(first["method"], "GET")
        self.assertEqual(first["target"], target)
        self.assertEqual(first["headers"], [["Host", "localhost"]] + [list(h) for h in headers])
        self.assertEqual((first["body_length"], first["status"]), (3, 200))
        self.assertEqual(first["connection"], second["connection"])
        self.assertIsInstance(first["time"], float)
        self.assertNotIn("faults", first)

    def test_framing_errors_are_400_and_close(self):
        profile = with_token("/v1/user/profile")
        cases = [b"GET " + profile.encode() + b" HTTP/1.1\r\n\r\n",
                 raw_request("GET", profile, [("Host", "localhost")]),
                 raw_request("GET", profile, [("Transfer-Encoding", "chunked")]),
                 raw_request("GET", profile, [("Content-Length", "x")]),
                 raw_request("GET", profile, [("Content-Length", "²")]),
                 b"GARBAGE\r\n\r\n",
                 raw_request("GET", "v1/user/profile")]
        for request in cases:
            with self.subTest(request=request[:60]):
                reply = self.raw_exchange(request + raw_request("GET", profile))
                self.assertTrue(reply.startswith(b"HTTP/1.1 400 Bad Request\r\n"), reply[:80])
                self.assertEqual(reply.count(b"HTTP/1.1 "), 1, "closed after the 400")

    def test_absolute_form_target_and_route_errors(self):
        absolute = with_token(f"https://localhost:{self.port}/v1/user/profile")
        cases = [(absolute, "GET", 200), (with_token("/v1/nothing"), "GET", 404),
                 (with_token("/v1/user/profile"), "POST", 405),
                 (with_token("/v1/files/abc"), "GET", 404), ("/v1/nothing", "GET", 401)]
        for target, method, expected in cases:
            with self.subTest(target=target, method=method):
                reply = self.raw_exchange(raw_request(method, target, [("Connection", "close")]))
                self.assertTrue(reply.startswith(f"HTTP/1.1 {expected} ".encode()), reply[:80])
                body = json.loads(reply.split(b"\r\n\r\n", 1)[1])
                self.assertEqual("error" in body, expected != 200)

    def test_page_the_browser_ends_on_shows_the_code(self):
        status, headers, body = self.request(
            "GET", "/v1/oauth2/accessing?authorization_code=0123abcd")
        self.assertEqual(status, 200)
        self.assertTrue(headers["Content-Type"].startswith("text/html"))
        self.assertIn(b"0123abcd", body)


if __name__ == "__main__":
    unittest.main()
