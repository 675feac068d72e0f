"""Runs the built latency_proxy for the tests and benchmarks beside this file."""
import os
import signal
import subprocess

PROGRAM = os.environ.get("LATENCY_PROXY", "latency_proxy")


class LatencyProxy:
    """The proxy relaying to 127.0.0.1:`upstream_port` while the `with` block lasts, on `listen`
    or, by default, on the port it picked (`port`). `arguments` go after --listen and --to
    (--delay-ms, --rate)."""

    def __init__(self, upstream_port, *arguments, program=PROGRAM, listen=0):
        self.process = subprocess.Popen(
            [program, "--listen", str(listen), "--to", f"127.0.0.1:{upstream_port}", *arguments],
            stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("listening on 127.0.0.1:"):
            self.process.kill()
            self.process.wait()
            raise RuntimeError(f"the proxy did not start: {line!r}")
        self.port = int(line.rsplit(":", 1)[1])

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.stop()

    def stop(self, signal_number=signal.SIGTERM):
        """Sends the signal unless the proxy has ended; returns its exit status. A proxy that has
        not ended a minute later is killed, and the stop fails."""
        if self.process.poll() is None:
            self.process.send_signal(signal_number)
        try:
            return self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise
        finally:
            self.process.stdout.close()
