"""The fault plan: matching, counts, reloading, and what each action does on the wire."""

import base64
import gzip
import http.client
import json
import socket
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

from .harness import ServiceTestCase, raw_request, with_token

CONTENT = bytes(range(200)) * 5  # 1000 bytes
PROFILE = "/v1/user/profile"


class FaultPlanTest(ServiceTestCase):
    def setUp(self):
        super().setUp()
        self.make_file("Kumulo Vault Store/f.bin", CONTENT)
        self.file_target = self.file_target_of("f.bin")

    def file_target_of(self, name):
        items = self.get_json(with_token("/v1/folders/?depth=0"))["result"]["items"]
        file_id = next(item["id"] for item in items if item["name"] == name)
        return with_token(f"/v1/files/{file_id}/")

    def statuses(self, target, times):
        return [self.request("GET", with_token(target))[0] for _ in range(times)]

    def test_count_limits_a_rule_to_the_next_matching_requests(self):
        self.write_faults([{"match": {"method": "GET", "path_prefix": PROFILE}, "count": 2,
                            "status": 503}])
        self.assertEqual(self.statuses("/v1/folders/", 1), [200])
        self.assertEqual(self.statuses(PROFILE, 3), [503, 503, 200])
        self.assertEqual(self.log_entries()[-2]["faults"], ["status"])

    def test_rule_without_count_applies_always_and_header_match_selects(self):
        self.write_faults([{"match": {"headers": {"Range": "bytes=100-"}}, "status": 500}])
        for _ in range(2):
            status, _, body = self.request("GET", self.file_target,
                                           headers={"Range": "bytes=100-199"})
            self.assertEqual(status, 500)
            self.assertEqual(json.loads(body)["error"]["code"], 500)
        status, _, _ = self.request("GET", self.file_target, headers={"Range": "bytes=0-99"})
        self.assertEqual(status, 206)

    def test_changed_plan_is_read_again_and_a_broken_one_is_ignored(self):
        self.write_faults([{"match": {"path_prefix": PROFILE}, "status": 503}])
        self.assertEqual(self.statuses(PROFILE, 1), [503])
        self.write_faults([{"match": {"path_prefix": PROFILE}, "status": 429}])
        self.assertEqual(self.statuses(PROFILE, 1), [429])
        for broken in ("[{", '[{"status": "503"}]', '[{"stall": 1}]', '{"status": 503}',
                       '[{"match": {"path": "/"}, "close": true}]',
                       '[{"body_base64": "not Base64!"}]'):
            with open(self.faults_path, "w") as plan:
                plan.write(broken)
            self.assertEqual(self.statuses(PROFILE, 1), [429], broken)
        self.write_faults([])
        self.assertEqual(self.statuses(PROFILE, 1), [200])

    def test_close_drops_the_connection_without_reply(self):
        self.write_faults([{"count": 1, "close": True}])
        self.assertEqual(self.raw_exchange(raw_request("GET", with_token(PROFILE))), b"")
        self.assertIsNone(self.log_entries()[-1]["status"])

    def test_status_line_only_and_raw_reply_send_nothing_else(self):
        cases = [({"status_line_only": 200}, b"HTTP/1.1 200 OK\r\n"),
                 ({"raw_reply": "HTTP/1.1 20\r\n"}, b"HTTP/1.1 20\r\n")]
        for action, expected in cases:
            with self.subTest(action=action):
                self.write_faults([{"count": 1, **action}])
                self.assertEqual(self.raw_exchange(raw_request("GET", with_token(PROFILE))),
                                 expected)

    def test_partial_body_closes_after_that_many_body_bytes(self):
        self.write_faults([{"count": 1, "partial_body": 10}])
        reply = self.raw_exchange(raw_request("GET", self.file_target,
                                              [("Range", "bytes=0-99")]))
        head, body = reply.split(b"\r\n\r\n", 1)
        self.assertIn(b"\r\nContent-Length: 100", head)
        self.assertEqual(body, CONTENT[:10])

    def test_no_content_length_sends_the_body_and_closes(self):
        self.write_faults([{"count": 1, "no_content_length": True}])
        reply = self.raw_exchange(raw_request("GET", self.file_target))
        head, body = reply.split(b"\r\n\r\n", 1)
        self.assertTrue(head.startswith(b"HTTP/1.1 200 OK\r\n"))
        self.assertNotIn(b"Content-Length", head)
        self.assertEqual(body, CONTENT)

    def test_body_framing_actions(self):
        pieces = [CONTENT[start:start + 300] for start in range(0, len(CONTENT), 300)]
        chunks = b"".join(b"%x\r\n%s\r\n" % (len(piece), piece) for piece in pieces)
        chunks += b"0\r\n\r\n"
        cases = [  # action, the framing header, the bytes after the head, connection kept
            ({"chunked": 300}, b"Transfer-Encoding: chunked", chunks, True),
            ({"malformed_chunk": True}, b"Transfer-Encoding: chunked",
             b"zz\r\n" + CONTENT + b"\r\n0\r\n\r\n", True),
            ({"chunked": 300, "partial_body": 310}, b"Transfer-Encoding: chunked", chunks[:310],
             False),
            ({"transfer_encoding": "gzip"}, b"Transfer-Encoding: gzip", CONTENT, False),
            ({"content_length": 2000000000}, b"Content-Length: 2000000000", CONTENT, False),
            ({"content_length": 10}, b"Content-Length: 10", CONTENT[:10], False),
        ]
        closing_profile = raw_request("GET", with_token(PROFILE), [("Connection", "close")])
        for action, framing, body, kept in cases:
            with self.subTest(action=action):
                self.write_faults([{"count": 1, **action}])
                # A connection that is not kept must end by itself after one reply.
                reply = self.raw_exchange(raw_request("GET", self.file_target) +
                                          (closing_profile if kept else b""))
                head, rest = reply.split(b"\r\n\r\n", 1)
                framing_lines = [line for line in head.split(b"\r\n")[1:] if line.lower()
                                 .startswith((b"content-length:", b"transfer-encoding:"))]
                self.assertEqual(framing_lines, [framing])
                self.assertEqual(rest[:len(body)], body)
                after = rest[len(body):]
                self.assertTrue(after.startswith(b"HTTP/1.1 200 OK\r\n") if kept else after == b"",
                                after[:100])

    def test_body_actions_replace_or_prefix_the_body_keeping_status_and_connection(self):
        listing_target = with_token("/v1/folders/")
        listing = self.request("GET", listing_target)[2]
        gzipped = gzip.compress(b'{"result": {"items": []}}')
        page = "<html><body>Sign in</body></html>"
        cases = [  # target, request headers, actions, status, body
            (listing_target, {}, {"body": page}, 200, page.encode()),
            (listing_target, {}, {"body": ""}, 200, b""),
            (self.file_target, {}, {"body": "{}"}, 200, b"{}"),
            (with_token("/v1/folders/bm8="), {}, {"body": '{"result": {"items": null}}'}, 404,
             b'{"result": {"items": null}}'),
            (with_token(PROFILE), {}, {"status": 503, "body": '"na\u00efve"'}, 503,
             '"na\u00efve"'.encode()),
            (with_token(PROFILE), {}, {"body_base64": base64.b64encode(gzipped).decode()}, 200,
             gzipped),
            (listing_target, {}, {"body_prefix": "\ufeff"}, 200, b"\xef\xbb\xbf" + listing),
            (self.file_target, {"Range": "bytes=100-199"}, {"body_prefix": "\u00e9"}, 206,
             b"\xc3\xa9" + CONTENT[100:200]),
        ]
        connection = self.connect()
        self.addCleanup(connection.close)
        for target, headers, action, status, body in cases:
            with self.subTest(action=action, target=target):
                self.write_faults([{"count": 1, **action}])
                reply = self.request("GET", target, headers=headers, connection=connection)
                self.assertEqual(reply[0], status)
                self.assertEqual(reply[1]["Content-Length"], str(len(body)))
                self.assertEqual(reply[2], body)
        connections = {entry["connection"] for entry in self.log_entries()[-len(cases):]}
        self.assertEqual(len(connections), 1)

    def test_long_header_adds_a_header_of_that_many_letters(self):
        self.write_faults([{"count": 1, "long_header": 100000}])
        reply = self.raw_exchange(raw_request("GET", with_token(PROFILE),
                                              [("Connection", "close")]))
        self.assertIn(b"\r\nX-Long: " + b"l" * 100000 + b"\r\n", reply)

    def test_add_header_ends_the_head_with_that_line(self):
        self.write_faults([{"count": 1, "add_header": "Content-Encoding: gzip"}])
        second = raw_request("GET", with_token(PROFILE), [("Connection", "close")])
        reply = self.raw_exchange(raw_request("GET", with_token(PROFILE)) + second)
        first_head, rest = reply.split(b"\r\n\r\n", 1)
        self.assertTrue(first_head.endswith(b"\r\nContent-Encoding: gzip"), first_head)
        self.assertIn(b"\r\nContent-Length: ", first_head)
        self.assertIn(b"HTTP/1.1 200 OK\r\n", rest)
        self.assertNotIn(b"Content-Encoding", rest)

    def test_lowercase_headers_keep_the_connection_open(self):
        self.write_faults([{"count": 1, "lowercase_headers": True}])
        second = raw_request("GET", with_token(PROFILE), [("Connection", "close")])
        reply = self.raw_exchange(raw_request("GET", with_token(PROFILE)) + second)
        first_head, rest = reply.split(b"\r\n\r\n", 1)
        self.assertIn(b"\r\ncontent-length: ", first_head)
        self.assertNotIn(b"Content-", first_head)
        self.assertIn(b"HTTP/1.1 200 OK\r\nContent-Type: ", rest)

    def test_range_faults_change_the_206_body_and_state_it_in_content_range(self):
        cases = [({"wrong_range_length": -1}, "bytes=100-199", 100, 198),
                 ({"wrong_range_length": 7}, "bytes=100-199", 100, 206),
                 ({"shift_range": 1}, "bytes=100-199", 101, 200),
                 ({"shift_range": -50}, "bytes=20-119", 0, 99),
                 ({"shift_range": 10}, "bytes=900-999", 910, 999)]
        for action, range_value, first, last in cases:
            with self.subTest(action=action, range=range_value):
                self.write_faults([{"count": 1, **action}])
                status, headers, body = self.request("GET", self.file_target,
                                                     headers={"Range": range_value})
                self.assertEqual(status, 206)
                self.assertEqual(body, CONTENT[first:last + 1])
                self.assertEqual(headers["Content-Range"], f"bytes {first}-{last}/1000")

    def test_range_total_delta_changes_only_the_stated_total(self):
        for delta, total in ((5, 1005), (-1, 999)):
            with self.subTest(delta=delta):
                self.write_faults([{"count": 1, "range_total_delta": delta}])
                status, headers, body = self.request("GET", self.file_target,
                                                     headers={"Range": "bytes=100-199"})
                self.assertEqual((status, body), (206, CONTENT[100:200]))
                self.assertEqual(headers["Content-Range"], f"bytes 100-199/{total}")

    def test_ignore_range_answers_the_whole_file(self):
        self.write_faults([{"count": 1, "ignore_range": True}])
        status, _, body = self.request("GET", self.file_target, headers={"Range": "bytes=0-9"})
        self.assertEqual((status, body), (200, CONTENT))

    def timed_download(self, target):
        """(seconds until half the body arrived, seconds until all of it, the body)."""
        started = time.monotonic()
        connection = self.connect()
        try:
            connection.request("GET", target)
            reply = connection.getresponse()
            first_half = reply.read(int(reply.headers["Content-Length"]) // 2)
            half_seconds = time.monotonic() - started
            body = first_half + reply.read()
            return half_seconds, time.monotonic() - started, body
        finally:
            connection.close()

    def test_rate_paces_bodies_from_memory_and_from_disk(self):
        # 200,000 bytes at 100,000 bytes per second cannot arrive sooner than in 2 s, nor half of
        # them sooner than in 1 s; the upper bound leaves room for a busy machine.
        content = bytes(range(250)) * 800
        self.make_file("Kumulo Vault Store/big.bin", content)
        cases = [(with_token(PROFILE), {"body": "x" * 200000}, b"x" * 200000),
                 (self.file_target_of("big.bin"), {}, content)]
        for target, action, expected in cases:
            with self.subTest(action=action):
                self.write_faults([{"rate_bytes_per_second": 100000, **action}])
                half_seconds, seconds, body = self.timed_download(target)
                self.assertEqual(body, expected)
                self.assertGreaterEqual(half_seconds, 0.9)
                self.assertTrue(1.9 <= seconds <= 6, seconds)

    def test_each_connection_gets_its_own_rate(self):
        # Four 200,000-byte bodies at 100,000 bytes per second take 2 s side by side, but 8 s if
        # the connections shared the rate.
        self.write_faults([{"rate_bytes_per_second": 100000, "body": "y" * 200000}])
        started = time.monotonic()
        with ThreadPoolExecutor(4) as pool:
            downloads = list(pool.map(self.timed_download, [with_token(PROFILE)] * 4))
        self.assertLess(time.monotonic() - started, 7)
        self.assertEqual([body for _, _, body in downloads], [b"y" * 200000] * 4)

    def test_stall_delays_the_reply(self):
        self.write_faults([{"count": 1, "stall_seconds": 1.0}])
        started = time.monotonic()
        self.assertEqual(self.statuses(PROFILE, 1), [200])
        self.assertGreaterEqual(time.monotonic() - started, 1.0)

    def test_wait_for_answers_holds_a_reply_until_others_were_sent(self):
        self.write_faults([{"match": {"path_prefix": PROFILE}, "count": 1,
                            "wait_for_answers": 2}])
        held = threading.Thread(target=self.statuses, args=(PROFILE, 1))
        held.start()
        time.sleep(0.5)
        self.assertEqual(self.statuses("/v1/folders/", 2), [200, 200])
        held.join()
        self.assertEqual([entry["target"].split("?")[0] for entry in self.log_entries()[-3:]],
                         ["/v1/folders/", "/v1/folders/", PROFILE])

    def test_idle_close_ends_a_quiet_persistent_connection(self):
        self.write_faults([{"idle_close_seconds": 0.5}])
        connection = self.connect()
        self.request("GET", with_token(PROFILE), connection=connection)
        self.request("GET", with_token(PROFILE), connection=connection)
        time.sleep(1.0)
        with self.assertRaises(http.client.RemoteDisconnected):
            self.request("GET", with_token(PROFILE), connection=connection)
        connection.close()
        self.request("GET", with_token(PROFILE), connection=connection)
        connection.close()
        ids = [entry["connection"] for entry in self.log_entries()[-3:]]
        self.assertEqual(ids[0], ids[1])
        self.assertNotEqual(ids[1], ids[2])

    def handshake(self):
        """A new TLS connection to the service, closed when the test ends; raises OSError when
        the service ends it."""
        plain = socket.create_connection(("127.0.0.1", self.port), timeout=10)
        self.addCleanup(plain.close)
        tls = self.tls_context().wrap_socket(plain, server_hostname="localhost")
        self.addCleanup(tls.close)
        return tls

    def handshake_once_admitted(self):
        """A new TLS connection, tried again while the service has yet to notice that a
        connection the test closed is gone."""
        deadline = time.monotonic() + 10
        while True:
            try:
                return self.handshake()
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.05)

    def test_max_connections_turns_away_connections_beyond_the_live_ones(self):
        older = self.handshake()  # accepted before the plan: it does not count
        self.write_faults([{"match": {"path_prefix": "/nowhere"}, "count": 0,
                            "max_connections": 2}, {"max_connections": 3}])
        leaving, _ = self.handshake_once_admitted(), self.handshake()
        with self.assertRaises(OSError) as refusal:
            self.handshake()
        self.assertNotIsInstance(refusal.exception, TimeoutError)
        leaving.close()
        admitted = self.handshake_once_admitted()
        admitted.sendall(raw_request("GET", with_token(PROFILE), [("Connection", "close")]))
        self.assertTrue(admitted.recv(100).startswith(b"HTTP/1.1 200 OK\r\n"))
        last = self.log_entries()[-1]
        self.assertNotIn("faults", last)
        self.assertEqual(last["connection"], 5, "turned away connections take no number")
        older.close()
        self.write_faults([])
        for _ in range(3):
            self.handshake()

    def test_profile_error_answers_200_with_root_error(self):
        self.write_faults([{"match": {"path_prefix": PROFILE}, "profile_error": True}])
        for target in (with_token(PROFILE), PROFILE + "?access_token=expired"):
            status, _, body = self.request("GET", target)
            self.assertEqual(status, 200)
            self.assertIn("error", json.loads(body))


if __name__ == "__main__":
    unittest.main()
