"""Tests of latency_proxy as a relay: bytes arrive intact and in order both ways, each side's end
of stream reaches the other, connections stay apart and a failing one ends alone, and all of
this holds with a delay and a rate cap too. Speed is the benchmark's business
(latency_proxy_bench.py): nothing here is timed; socket time-outs only keep a hang from lasting.

The built program comes from LATENCY_PROXY."""
import os
import queue
import signal
import socket
import struct
import subprocess
import threading
import unittest

from proxy_process import PROGRAM, LatencyProxy

HANG_GUARD = 60  # seconds any socket operation may wait before the test fails
TRAILER = b"sent after the client's end of stream"

# The first byte a client sends picks what the upstream does with the connection.
ECHO, GREET, RESET = b"E", b"G", b"R"


class Upstream:
    """A TCP server on a free loopback port, one thread per connection:
    ECHO  sends back every byte as it comes, then TRAILER after the client's end of stream;
    GREET sends `greeting` and ends its stream, then reads until the client's end and puts what
          it read in `received`;
    RESET reads a little and resets the connection."""

    def __init__(self, greeting=b""):
        self.greeting = greeting
        self.received = queue.Queue()
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def close(self):
        self.listener.close()

    def _accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _serve(self, connection):
        with connection:
            connection.settimeout(HANG_GUARD)
            mode = connection.recv(1)
            if mode == ECHO:
                while chunk := connection.recv(1 << 20):
                    connection.sendall(chunk)
                connection.sendall(TRAILER)
            elif mode == GREET:
                connection.sendall(self.greeting)
                connection.shutdown(socket.SHUT_WR)
                self.received.put(read_to_end(connection))
            elif mode == RESET:
                connection.recv(1 << 16)
                connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))


def read_to_end(connection):
    data = bytearray()
    while chunk := connection.recv(1 << 20):
        data += chunk
    return bytes(data)


def connect(port):
    connection = socket.create_connection(("127.0.0.1", port))
    connection.settimeout(HANG_GUARD)
    return connection


def echo_through(port, payload):
    """Sends ECHO and `payload`, then ends the stream, while reading the reply to its end."""
    with connect(port) as connection:
        def send():
            connection.sendall(ECHO + payload)
            connection.shutdown(socket.SHUT_WR)
        sender = threading.Thread(target=send)
        sender.start()
        reply = read_to_end(connection)
        sender.join()
    return reply


def ends(connection):
    """True when the connection ends, by a close or a reset, before any byte comes."""
    try:
        return connection.recv(1) == b""
    except ConnectionResetError:
        return True


class RelayChecks:
    """The relay's checks, run by each test class below with its own proxy arguments."""
    ARGUMENTS = ()
    PAYLOAD = 16 << 20

    def setUp(self):
        self.upstream = Upstream(greeting=os.urandom(self.PAYLOAD // 4))
        self.proxy = LatencyProxy(self.upstream.port, *self.ARGUMENTS)

    def tearDown(self):
        self.assertEqual(self.proxy.stop(), 0)
        self.upstream.close()

    def test_bytes_arrive_intact_and_in_order_both_ways(self):
        payload = os.urandom(self.PAYLOAD)
        self.assertEqual(echo_through(self.proxy.port, payload), payload + TRAILER)

    def test_the_upstream_ends_its_stream_while_the_client_goes_on_sending(self):
        payload = os.urandom(self.PAYLOAD // 4)
        with connect(self.proxy.port) as connection:
            connection.sendall(GREET)
            self.assertEqual(read_to_end(connection), self.upstream.greeting)
            connection.sendall(payload)
            connection.shutdown(socket.SHUT_WR)
            self.assertEqual(self.upstream.received.get(timeout=HANG_GUARD), payload)
            self.assertTrue(ends(connection))

    def test_concurrent_connections_keep_their_own_bytes(self):
        payloads = [os.urandom(self.PAYLOAD // 4) for _ in range(6)]
        replies = [None] * len(payloads)

        def run(index):
            replies[index] = echo_through(self.proxy.port, payloads[index])
        threads = [threading.Thread(target=run, args=(index,)) for index in range(len(payloads))]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        for payload, reply in zip(payloads, replies):
            self.assertEqual(reply, payload + TRAILER)

    def test_a_reset_upstream_ends_its_connection_alone(self):
        payload = os.urandom(self.PAYLOAD // 4)
        with connect(self.proxy.port) as doomed:
            # The client goes on sending: the proxy must give up on a destination that is gone.
            def send():
                try:
                    doomed.sendall(RESET + payload)
                except OSError:
                    pass
            sender = threading.Thread(target=send)
            sender.start()
            self.assertEqual(echo_through(self.proxy.port, payload), payload + TRAILER)
            self.assertTrue(ends(doomed))
            sender.join()
        self.assertEqual(echo_through(self.proxy.port, b"after"), b"after" + TRAILER)


class RelayTest(RelayChecks, unittest.TestCase):
    def test_a_thousand_short_connections_in_a_row(self):
        for index in range(1000):
            payload = b"%d" % index * 10
            self.assertEqual(echo_through(self.proxy.port, payload), payload + TRAILER)


class DelayedAndCappedRelayTest(RelayChecks, unittest.TestCase):
    ARGUMENTS = ("--delay-ms", "20", "--rate", "16000000")
    PAYLOAD = 10 << 20  # more than a direction's line holds, so that its ring wraps around


class FailureTest(unittest.TestCase):
    def test_a_refused_upstream_ends_each_connection_and_the_proxy_goes_on(self):
        with socket.create_server(("127.0.0.1", 0)) as placeholder:
            closed_port = placeholder.getsockname()[1]
        with LatencyProxy(closed_port) as proxy:
            for _ in range(2):
                with connect(proxy.port) as connection:
                    self.assertTrue(ends(connection))
            self.assertIsNone(proxy.process.poll())

    def test_a_stop_signal_ends_the_proxy_with_status_0_during_a_transfer(self):
        upstream = Upstream()
        try:
            for signal_number in (signal.SIGTERM, signal.SIGINT):
                with self.subTest(signal=signal_number.name):
                    proxy = LatencyProxy(upstream.port, "--delay-ms", "50")
                    with connect(proxy.port) as connection:
                        connection.sendall(ECHO + os.urandom(1 << 20))
                        self.assertEqual(proxy.stop(signal_number), 0)
                        self.assertTrue(ends(connection))
        finally:
            upstream.close()

    def test_a_wrong_command_line_exits_with_status_2(self):
        for arguments in (["--listen", "0"], ["--to", "127.0.0.1:1"],
                          ["--listen", "0", "--to", "127.0.0.1"],
                          ["--listen", "0", "--to", "127.0.0.1:1", "--rate", "0"],
                          ["--listen", "0", "--to", "127.0.0.1:1", "--delay-ms", "-5"],
                          ["--listen", "0", "--to", "127.0.0.1:1", "--delay-ms"],
                          ["--listen", "0", "--to", "127.0.0.1:1", "--wait", "1"]):
            with self.subTest(arguments=arguments):
                result = subprocess.run([PROGRAM, *arguments], capture_output=True, text=True)
                self.assertEqual(result.returncode, 2)
                self.assertIn("usage: latency_proxy", result.stderr)


if __name__ == "__main__":
    unittest.main()
