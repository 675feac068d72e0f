"""Measures latency_proxy on loopback, each figure beside the same run without the proxy where
that means something; prints figures and ratios and asserts nothing:

1. one 1 GiB transfer, no delay and no cap: MB/s straight to the sink and through the proxy;
2. ten concurrent transfers of 200 MiB each, likewise: the aggregate MB/s (both best of three);
3. one 1 GiB transfer through --delay-ms 25: a direction holds 8 MiB, so a delayed stream tops
   out near 8 MiB per delay (335 MB/s at 25 ms), as a window-limited path does;
4. request/response round trips over one connection: the median straight, through the proxy,
   and through --delay-ms 25 (which should add about 50 ms);
5. 200 MB through --rate 20000000: the seconds taken (about 10 expected) and the rate reached.

The sink and the echo server run in a process of their own, the senders in others, so that
Python's interpreter lock does not tie them together.

usage: latency_proxy_bench.py BUILD_DIR
"""
import multiprocessing
import os
import socket
import statistics
import struct
import sys
import threading
import time

from proxy_process import LatencyProxy

MIB = 1 << 20
GIB = 1 << 30
CHUNK = MIB
ROUND_TRIPS = 20
ROUNDS = 3  # the unshaped throughputs are the best of this many runs: loopback speed varies
REQUEST = b"x" * 100


def serve_forever(listener, handle):
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=handle, args=(connection,), daemon=True).start()


def sink(connection):
    """Reads to the end of the stream, then answers with the count of bytes read."""
    with connection:
        buffer = bytearray(CHUNK)
        total = 0
        while count := connection.recv_into(buffer):
            total += count
        connection.sendall(struct.pack("!Q", total))


def echo(connection):
    with connection:
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        while data := connection.recv(CHUNK):
            connection.sendall(data)


def start_server(handle):
    """A server process on a free loopback port: (process, port)."""
    listener = socket.create_server(("127.0.0.1", 0), backlog=64)
    port = listener.getsockname()[1]
    process = multiprocessing.Process(target=serve_forever, args=(listener, handle), daemon=True)
    process.start()
    listener.close()
    return process, port


def send(port, size):
    """Sends `size` bytes, ends the stream and waits for the sink's count; returns the seconds."""
    start = time.perf_counter()
    with socket.create_connection(("127.0.0.1", port)) as connection:
        block = memoryview(os.urandom(CHUNK))
        left = size
        while left:
            connection.sendall(block[:min(left, CHUNK)])
            left -= min(left, CHUNK)
        connection.shutdown(socket.SHUT_WR)
        received = struct.unpack("!Q", connection.recv(8))[0]
    if received != size:
        sys.exit(f"the sink read {received} bytes instead of {size}")
    return time.perf_counter() - start


def send_concurrently(port, count, size):
    """`count` transfers of `size` bytes from processes of their own; the seconds for all."""
    start = time.perf_counter()
    with multiprocessing.Pool(count) as pool:
        pool.starmap(send, [(port, size)] * count)
    return time.perf_counter() - start


def median_round_trip(port):
    """The median seconds of ROUND_TRIPS request/response exchanges over one connection."""
    times = []
    with socket.create_connection(("127.0.0.1", port)) as connection:
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        for _ in range(ROUND_TRIPS):
            start = time.perf_counter()
            connection.sendall(REQUEST)
            reply = b""
            while len(reply) < len(REQUEST):
                reply += connection.recv(len(REQUEST) - len(reply))
            times.append(time.perf_counter() - start)
    return statistics.median(times)


def rate(size, seconds):
    return f"{size / seconds / 1e6:8.1f} MB/s"


def best(run):
    return min(run() for _ in range(ROUNDS))


def throughput(sink_port, program):
    print(f"1 GiB over one connection, no delay, no cap (best of {ROUNDS}):")
    straight = best(lambda: send(sink_port, GIB))
    with LatencyProxy(sink_port, program=program) as proxy:
        proxied = best(lambda: send(proxy.port, GIB))
    print(f"  straight {rate(GIB, straight)}   proxy {rate(GIB, proxied)}   "
          f"ratio proxy/straight {straight / proxied:.2f}")

    count, size = 10, 200 * MIB
    print(f"{count} concurrent transfers of 200 MiB, no delay, no cap (aggregate, best of "
          f"{ROUNDS}):")
    straight = best(lambda: send_concurrently(sink_port, count, size))
    with LatencyProxy(sink_port, program=program) as proxy:
        proxied = best(lambda: send_concurrently(proxy.port, count, size))
    print(f"  straight {rate(count * size, straight)}   proxy {rate(count * size, proxied)}   "
          f"ratio proxy/straight {straight / proxied:.2f}")

    with LatencyProxy(sink_port, "--delay-ms", "25", program=program) as proxy:
        delayed = send(proxy.port, GIB)
    print(f"1 GiB over one connection through --delay-ms 25: {rate(GIB, delayed)} "
          f"({delayed:.2f} s)")


def round_trips(echo_port, program):
    print(f"request/response round trips over one connection (median of {ROUND_TRIPS}):")
    straight = median_round_trip(echo_port)
    with LatencyProxy(echo_port, program=program) as proxy:
        proxied = median_round_trip(proxy.port)
    with LatencyProxy(echo_port, "--delay-ms", "25", program=program) as proxy:
        delayed = median_round_trip(proxy.port)
    print(f"  straight {straight * 1e3:.3f} ms   proxy {proxied * 1e3:.3f} ms   "
          f"--delay-ms 25 {delayed * 1e3:.3f} ms (added {(delayed - proxied) * 1e3:.3f} ms, "
          f"expected 50)")


def capped(sink_port, program):
    size, cap = 200_000_000, 20_000_000
    with LatencyProxy(sink_port, "--rate", str(cap), program=program) as proxy:
        seconds = send(proxy.port, size)
    print(f"200 MB through --rate {cap}: {seconds:.3f} s (expected {size / cap:.0f}), "
          f"{rate(size, seconds)}, ratio to the cap {size / seconds / cap:.4f}")


def main():
    program = os.path.join(os.path.abspath(sys.argv[1]), "bench", "latency_proxy")
    sink_server, sink_port = start_server(sink)
    echo_server, echo_port = start_server(echo)
    try:
        throughput(sink_port, program)
        round_trips(echo_port, program)
        capped(sink_port, program)
    finally:
        for server in (sink_server, echo_server):
            server.terminate()
            server.join()


if __name__ == "__main__":
    main()
