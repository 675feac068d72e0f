"""Sends a reply's bytes no faster than the fault "rate_bytes_per_second" allows, in small pieces
spread evenly in time, as a slow link delivers them.

Each piece waits until it is due at the rate, counted from when the pacing began rather than
from the previous piece, so that the time each write and sleep takes adds no drift and the rate
holds over long transfers. Time lost beyond one piece's time (a write that stalls because the
client reads more slowly, a sleep that ends late) is not made up for, so that the bytes held back
never go out in a burst: in any second at most one piece more than the rate goes out.
"""

import time

# A piece every 50 ms keeps the rate steady; below 20 bytes per second a piece is one byte.
PIECE_SECONDS = 0.05


class Pacer:
    """Wraps a socket's `sendall`; the first `head_length` bytes (the reply's head) go out at
    once, the body's bytes at no more than `rate` bytes per second."""

    def __init__(self, sock, rate, head_length):
        self._sock = sock
        self._rate = float(rate)
        self._piece = max(1, int(self._rate * PIECE_SECONDS))
        self._unpaced = head_length
        self._began = time.monotonic()
        self._sent = 0

    def sendall(self, data):
        view = memoryview(data)
        if self._unpaced:
            head, view = view[:self._unpaced], view[self._unpaced:]
            self._unpaced -= len(head)
            self._sock.sendall(head)
        for start in range(0, len(view), self._piece):
            piece = view[start:start + self._piece]
            self._wait_for_turn(len(piece))
            self._sock.sendall(piece)

    def _wait_for_turn(self, length):
        now = time.monotonic()
        late = now - (self._began + self._sent / self._rate) - PIECE_SECONDS
        if late > 0:
            self._began += late
        self._sent += length
        delay = self._began + self._sent / self._rate - now
        if delay > 0:
            time.sleep(delay)
