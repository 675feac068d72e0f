"""Times KumuloDLL's download against curl, side by side in one run, from the same local service:

1. a 1 GiB remote file downloaded into a SHA-256 hash filter, against `curl URL | sha256sum`
   (target: at most 1.0 times the pipe's time);
2. 1,000 remote files of 4 KiB downloaded one after the other through one API object, against
   one curl fetching the same 1,000 URLs over one connection (target: at most 2.0 times curl's
   time); the service's request log shows how many connections each side used.

Prints wall and CPU seconds, peak memory (the largest resident set of the processes of a side,
summed over a pipe), the ratios, and the connections used. The data set is made under /tmp and
deleted at the end.

usage: download_bench.py BUILD_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from base64 import urlsafe_b64encode

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GIB = 1 << 30
SMALL_SIZE = 4096
SMALL_COUNT = 1000
CURL_TOKEN = "bench-token"


def file_id(name):
    return urlsafe_b64encode(name.encode()).decode()


def target(name):
    return f"/v1/files/{file_id(name).replace('=', '%3D')}/?access_token={CURL_TOKEN}"


class Service:
    def __init__(self, build, work):
        self.settings = os.path.join(build, "kumulo_settings.json")
        self.log = os.path.join(work, "requests.log")
        with open(self.settings) as stream:
            settings = json.load(stream)
        self.base = f"https://{settings['host']}:{settings['port']}"
        self.cafile = settings["ca_cert"]
        tokens = os.path.join(work, "tokens")
        with open(tokens, "w") as stream:
            stream.write(CURL_TOKEN + "\n")
        self.output = open(os.path.join(work, "service.out"), "w+")
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(REPO, "service", "kumulo_service.py"),
             "--settings", self.settings, "--host", "127.0.0.1", "--root",
             os.path.join(work, "root"), "--tokens", tokens, "--log", self.log],
            stdout=self.output, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while "listening" not in open(self.output.name).read():
            if self.process.poll() is not None or time.monotonic() > deadline:
                sys.exit("the service did not start:\n" + open(self.output.name).read())
            time.sleep(0.1)

    def code(self):
        return subprocess.run([sys.executable, os.path.join(REPO, "service", "signin.py"),
                               "--settings", self.settings], check=True, capture_output=True,
                              text=True).stdout.strip()

    def connections(self, since, prefix="/v1/files/"):
        with open(self.log) as stream:
            entries = [json.loads(line) for line in stream][since:]
        return len({entry["connection"] for entry in entries if entry["target"].startswith(prefix)})

    def logged(self):
        with open(self.log) as stream:
            return sum(1 for _ in stream)

    def stop(self):
        self.process.terminate()
        self.process.wait()


def run(commands, stdin_text=None, cwd=None):
    """Runs the commands as a pipe; returns (wall s, CPU s, peak KiB summed, last stdout).

    Each command runs under GNU time, which states its peak: the kernel counts the resident set
    of the process that starts a program as the program's own, so a child of this interpreter
    would report at least the interpreter's size."""
    start = time.perf_counter()
    processes, errors, peaks, previous = [], [], [], None
    for command in commands:
        # Standard error goes to a file: a pipe that nobody reads would stall a chatty process.
        errors.append(tempfile.TemporaryFile())
        peaks.append(tempfile.NamedTemporaryFile(mode="r"))
        process = subprocess.Popen(
            ["/usr/bin/time", "-f", "%M", "-o", peaks[-1].name, *command], cwd=cwd,
            stdin=previous.stdout if previous else subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=errors[-1])
        if previous:
            previous.stdout.close()
        processes.append(process)
        previous = process
    if stdin_text is not None:
        processes[0].stdin.write(stdin_text.encode())
    if processes[0].stdin:
        processes[0].stdin.close()
    output = processes[-1].stdout.read().decode()
    cpu, peak = 0.0, 0
    for process, error, peak_file in zip(processes, errors, peaks):
        _, status, usage = os.wait4(process.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            error.seek(0)
            sys.exit(f"failed: {process.args}: {error.read().decode()}")
        cpu += usage.ru_utime + usage.ru_stime
        peak += int(peak_file.read())
    return time.perf_counter() - start, cpu, peak, output


def report(title, ours, theirs, target_ratio):
    print(title)
    for name, (wall, cpu, peak, _) in (("KumuloDLL", ours), ("curl", theirs)):
        print(f"  {name:9} wall {wall:7.3f} s  cpu {cpu:7.3f} s  peak {peak / 1024:8.1f} MiB")
    print(f"  ratio wall {ours[0] / theirs[0]:.2f} (target <= {target_ratio}), "
          f"cpu {ours[1] / theirs[1]:.2f}, peak memory {ours[2] / theirs[2]:.2f}")


def main():
    build = os.path.abspath(sys.argv[1])
    driver = os.path.join(build, "bench", "download_driver")
    work = tempfile.mkdtemp(prefix="kumulo-bench.", dir="/tmp")
    service = None
    try:
        root = os.path.join(work, "root")
        os.makedirs(os.path.join(root, "small"))
        with open(os.path.join(root, "big.bin"), "wb") as big:
            block = os.urandom(1 << 20)
            for _ in range(GIB // len(block)):
                big.write(block)
        block = os.urandom(SMALL_SIZE * SMALL_COUNT)
        for index in range(SMALL_COUNT):
            with open(os.path.join(root, "small", f"f{index:04}"), "wb") as out:
                out.write(block[index * SMALL_SIZE:(index + 1) * SMALL_SIZE])
        service = Service(build, work)
        curl = ["curl", "-sS", "--cacert", service.cafile]

        ours = run([[driver, service.code(), str(GIB)]], file_id("big.bin") + "\n", cwd=work)
        theirs = run([curl + [service.base + target("big.bin")], ["sha256sum"]])
        if ours[3].split()[0] != "sha256=" + theirs[3].split()[0]:
            sys.exit(f"digests differ: {ours[3]} / {theirs[3]}")
        report("1 GiB into SHA-256 (hash filter / curl | sha256sum):", ours, theirs, 1.0)

        names = [f"small/f{index:04}" for index in range(SMALL_COUNT)]
        before = service.logged()
        ours = run([[driver, service.code(), str(SMALL_SIZE)]],
                   "".join(file_id(name) + "\n" for name in names), cwd=work)
        ours_connections = service.connections(before)
        config = os.path.join(work, "curl.config")
        with open(config, "w") as stream:
            for name in names:
                stream.write(f'url = "{service.base}{target(name)}"\noutput = "/dev/null"\n')
        before = service.logged()
        theirs = run([curl + ["-K", config]])
        report(f"{SMALL_COUNT} files of 4 KiB one after the other (one API object / one curl):",
               ours, theirs, 2.0)
        print(f"  connections used: KumuloDLL {ours_connections}, "
              f"curl {service.connections(before)}")
    finally:
        if service:
            service.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
