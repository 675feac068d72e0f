"""The pacing of a reply's body, on a clock of the test's own: the rate holds over a long
transfer, the pieces are small and even, and bytes held back by a slow reader never burst."""

import unittest
from unittest import mock

from .. import pacing

RATE = 300_000
WRITE = 1 << 20  # the size of the writes a file body is streamed in


class Clock:
    """Time that passes only in sleeps and slow writes; a sleep ends a little late, as a real one
    does, so that pacing that counts from the previous piece drifts."""

    def __init__(self):
        self.now = 5000.0

    def monotonic(self):
        return self.now

    def sleep(self, seconds):
        self.now += seconds + 0.001


class RecordingSocket:
    """Notes (time, bytes) of every write; the write numbered `slow_write` takes `slow_seconds`,
    as when the client stops reading for a while."""

    def __init__(self, clock, slow_write=None, slow_seconds=0.0):
        self.clock = clock
        self.writes = []
        self.slow_write, self.slow_seconds = slow_write, slow_seconds

    def sendall(self, data):
        if len(self.writes) == self.slow_write:
            self.clock.now += self.slow_seconds
        self.writes.append((self.clock.now, bytes(data)))


class PacerTest(unittest.TestCase):
    def send(self, sock, head, body_size):
        with mock.patch.object(pacing, "time", sock.clock):
            pacer = pacing.Pacer(sock, RATE, len(head))
            body = bytes(WRITE)
            pacer.sendall(head + body)
            for _ in range(body_size // WRITE - 1):
                pacer.sendall(body)
        return sock.writes

    def test_long_body_takes_its_size_over_the_rate_in_small_even_pieces(self):
        clock = Clock()
        began = clock.now
        writes = self.send(RecordingSocket(clock), b"HTTP/1.1 200 OK\r\n\r\n", 64 << 20)
        self.assertEqual(writes[0], (began, b"HTTP/1.1 200 OK\r\n\r\n"))
        body_bytes = sum(len(data) for _, data in writes[1:])
        self.assertEqual(body_bytes, 64 << 20)
        self.assertAlmostEqual(writes[-1][0] - began, body_bytes / RATE, delta=0.05)
        times = [when for when, _ in writes]
        self.assertLessEqual(max(later - earlier for earlier, later in zip(times, times[1:])),
                             0.1)
        self.assertLessEqual(max(len(data) for _, data in writes[1:]), RATE // 10)

    def test_bytes_held_back_by_a_slow_reader_do_not_burst_afterwards(self):
        clock = Clock()
        writes = self.send(RecordingSocket(clock, slow_write=40, slow_seconds=5.0), b"", 8 << 20)
        after = writes[40:]
        for start, _ in after:
            window = sum(len(data) for when, data in after if start <= when < start + 1.0)
            self.assertLessEqual(window, RATE * 1.1, start)


if __name__ == "__main__":
    unittest.main()
