#!/usr/bin/env python3
"""The list mode against the local service, beside the peers that bound what it may cost.

Listing: `kumulodiff list /bench/ /r` over a remote tree of 200,000 entries (200 folders of 999
files, some names not ASCII), as a whole process under /usr/bin/time -v: the client's own CPU
time (user + system) and peak memory. Beside it, in the same run: the service's time to produce
the reply (curl's time to the first byte of the same request) and /usr/bin/python3's json.load
of the same reply, as a whole process. Targets: client CPU <= 1.0 x json.load's CPU, client peak
memory <= 5 x the reply's size.

Digests: `kumulodiff list /big/ /r /hash sha256` over a remote tree holding one file of 1 GiB,
against `curl | sha256sum` of the same file, wall times side by side. Target: <= 1.0.

Uses the build's port (nothing else may listen there meanwhile); data lives under /tmp and is
deleted afterwards.

usage: bench/remote_list_bench.py [--build build] [--folders 200] [--files 999] [--hash-mib 1024]
"""
import argparse
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOKEN = "bench-token"
NAMES = ["report", "Café", "写真", "фото", "notes"]


def measure(command, cwd=None, stdin=None):
    """One whole process under /usr/bin/time -v: (CPU seconds, peak bytes, wall seconds)."""
    started = time.monotonic()
    result = subprocess.run(["/usr/bin/time", "-v"] + command, cwd=cwd, input=stdin,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    wall = time.monotonic() - started
    if result.returncode != 0:
        sys.exit(f"failed: {' '.join(command)}\n{result.stderr[-2000:]}")
    cpu = sum(float(re.search(rf"{kind} time \(seconds\): (\S+)", result.stderr).group(1))
              for kind in ("User", "System"))
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))
    return cpu, peak * 1024, wall


def make_tree(root, folders, files):
    bench = os.path.join(root, "Kumulo Vault Store", "bench")
    for folder in range(folders):
        path = os.path.join(bench, f"{NAMES[folder % len(NAMES)]}-{folder:03d}")
        os.makedirs(path)
        for file in range(files):
            with open(os.path.join(path, f"{NAMES[file % len(NAMES)]}-{file:04d}.dat"), "wb") as f:
                f.write(b"x" * (file % 7))
    return folders * (files + 1)


class Service:
    """The service on `work`/root, on the build's port or on `port` (0 picks a free one): then
    something else, such as a proxy, stands on the build's port. `port` is the one it took."""

    def __init__(self, build, work, port=None):
        self.settings = json.load(open(os.path.join(build, "kumulo_settings.json")))
        with open(os.path.join(work, "tokens"), "w") as tokens:
            tokens.write(TOKEN + "\n")
        self.output = open(os.path.join(work, "service.out"), "w+")
        elsewhere = [] if port is None else ["--port", str(port)]
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(REPO, "service", "kumulo_service.py"), "--settings",
             os.path.join(build, "kumulo_settings.json"), "--host", "127.0.0.1", "--root",
             os.path.join(work, "root"), "--tokens", os.path.join(work, "tokens"), *elsewhere],
            stdout=self.output, stderr=subprocess.STDOUT)
        for _ in range(300):
            self.output.seek(0)
            listening = re.search(r"listening on \S+:(\d+)", self.output.read())
            if listening:
                self.port = int(listening.group(1))
                return
            if self.process.poll() is not None:
                break
            time.sleep(0.1)
        self.stop()
        sys.exit("the local service did not start")

    def url(self, target):
        """The address clients use: the build's host and port, whatever stands there."""
        return f"https://localhost:{self.settings['port']}{target}"

    def stop(self):
        self.process.terminate()
        self.process.wait()


def sign_in(service, build, program, cwd):
    code = subprocess.run(
        [sys.executable, os.path.join(REPO, "service", "signin.py"), "--settings",
         os.path.join(build, "kumulo_settings.json")], capture_output=True, text=True,
        check=True).stdout.strip()
    subprocess.run([program, "list", "//"], cwd=cwd, input=f"{code}\n", text=True,
                   capture_output=True, check=True)


def fetch(service, build, target, path):
    """curl's time to the first byte of the reply, which the service sends once it is made."""
    result = subprocess.run(
        ["curl", "-sS", "--cacert", os.path.join(build, "certs", "ca.pem"), "-o", path, "-w",
         "%{time_starttransfer}", service.url(target)], capture_output=True, text=True, check=True)
    return float(result.stdout)


def encoded(name):
    return base64.urlsafe_b64encode(name.encode("utf-8")).decode("ascii")


def encoded_path(names):
    return "".join("/" + encoded(name) for name in names)


def signed_in_service(build, program, work):
    """The service on `work`/root, and a working directory whose token it accepts."""
    service = Service(build, work)
    run = os.path.join(work, "run")
    os.makedirs(run)
    sign_in(service, build, program, run)
    return service, run


def bench_listing(build, program, work, folders, files):
    entries = make_tree(os.path.join(work, "root"), folders, files)
    service, run = signed_in_service(build, program, work)
    try:
        reply = os.path.join(work, "reply.json")
        folder = encoded_path(["Kumulo Vault Store", "bench"])
        produce = fetch(service, build, f"/v1/folders{folder}?access_token={TOKEN}&depth=0",
                        reply)
        size = os.path.getsize(reply)
        client_cpu, client_peak, client_wall = measure([program, "list", "/bench/", "/r"],
                                                       cwd=run)
        load_cpu, load_peak, _ = measure(
            ["/usr/bin/python3", "-c", "import json, sys; json.load(open(sys.argv[1]))", reply])
    finally:
        service.stop()
    print(f"list /r of {entries} entries, reply {size / 1e6:.1f} MB")
    print(f"  kumulodiff:          {client_cpu:.2f} s CPU, {client_wall:.2f} s wall, "
          f"peak {client_peak / 1e6:.0f} MB")
    print(f"  service, to reply:   {produce:.2f} s")
    print(f"  python3 json.load:   {load_cpu:.2f} s CPU, peak {load_peak / 1e6:.0f} MB")
    print(f"  ratio client CPU / json.load CPU: {client_cpu / load_cpu:.2f} (target <= 1.0)")
    print(f"  ratio client peak / reply size:   {client_peak / size:.2f} (target <= 5)")


def timed(command, cwd=None):
    started = time.monotonic()
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True,
                            shell=isinstance(command, str))
    if result.returncode != 0:
        sys.exit(f"failed: {command}\n{result.stderr[-2000:]}")
    return time.monotonic() - started, result.stdout


def bench_digest(build, program, work, mib):
    names = ["Kumulo Vault Store", "big", "big.bin"]
    os.makedirs(os.path.join(work, "root", *names[:-1]))
    with open(os.path.join(work, "root", *names), "wb") as big:
        big.truncate(mib << 20)
    service, run = signed_in_service(build, program, work)
    try:
        file_id = encoded("/".join(names))
        url = service.url(f"/v1/files/{file_id}/?access_token={TOKEN}")
        curl = f"curl -sS --cacert {os.path.join(build, 'certs', 'ca.pem')} '{url}' | sha256sum"
        peer_wall, peer_out = timed(curl)
        client_wall, client_out = timed([program, "list", "/big/", "/r", "/hash", "sha256"],
                                        cwd=run)
    finally:
        service.stop()
    same = "equal" if peer_out.split()[0] in client_out else "DIFFERENT"
    print(f"list /r /hash sha256 of a tree holding {mib} MiB ({same} digests)")
    print(f"  kumulodiff:          {client_wall:.2f} s wall")
    print(f"  curl | sha256sum:    {peer_wall:.2f} s wall")
    print(f"  ratio kumulodiff / curl | sha256sum: {client_wall / peer_wall:.2f} (target <= 1.0)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--folders", type=int, default=200)
    parser.add_argument("--files", type=int, default=999)
    parser.add_argument("--hash-mib", type=int, default=1024)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.join(build, "diff", "kumulodiff")
    for bench, extra in [(bench_listing, (args.folders, args.files)),
                         (bench_digest, (args.hash_mib,))]:
        work = tempfile.mkdtemp(prefix="kumulo-list-bench-")
        try:
            bench(build, program, work, *extra)
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
