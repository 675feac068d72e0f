#!/usr/bin/env python3
"""KumuloDiff's remote digests over a path with latency, beside curl, side by side in one run.

The program always connects to the build's host and port, so for the runs at RTT 50 ms the local
service moves to a free port and bench/latency_proxy takes the build's port in front of it, with
--delay-ms 25 each way; at RTT 0 the service itself is on the build's port. curl fetches the
same URLs as the program (GET /v1/files/<id>/ with the build's CA certificate) from the same
place. In this order:

1. RTT 0: `diff /r /hash md5` of 1,000 pairs of identical 16 KiB files (a local tree and the
   same tree as the remote folder /bench/) against one curl fetching the 1,000 files over one
   connection (`curl -K`): target <= 1.6 x;
2. RTT 0: `list /hash sha256` of a 1 GiB remote file against `curl | sha256sum`: target
   <= 0.6 x the time and a peak of at most 96 MiB;
3. RTT 50 ms: the diff of 1 against `curl --parallel --parallel-max 10 -K`: target <= 1.2 x;
4. RTT 50 ms, each connection capped at 20 MB/s (--rate 20000000): the list of 2 (a ranged
   download over several connections) against one curl stream into sha256sum: target at least
   5 x faster.

Each side is a whole run: wall seconds and peak memory (the largest resident set of each process,
summed over a pipe). Prints figures and ratios; asserts nothing.

Uses the build's port (nothing else may listen there meanwhile); data lives under /tmp and is
deleted afterwards.

usage: bench/latency_bench.py [--build build] [--files 1000] [--big-mib 1024]
"""
import argparse
import json
import os
import shutil
import tempfile
from urllib.parse import quote

from download_bench import run
from proxy_process import LatencyProxy
from remote_list_bench import REPO, TOKEN, Service, encoded_path, fetch, sign_in

VAULT = "Kumulo Vault Store"
SMALL_SIZE = 16 << 10
DELAY_MS = "25"
RATE = "20000000"


def make_data(work, files, big_mib):
    """The local tree, served as /bench/ too, and the 1 GiB file as /big/big.bin."""
    tree = os.path.join(work, "tree")
    os.makedirs(tree)
    content = os.urandom(SMALL_SIZE * files)
    for index in range(files):
        with open(os.path.join(tree, f"f{index:04d}.bin"), "wb") as file:
            file.write(content[index * SMALL_SIZE:(index + 1) * SMALL_SIZE])
    vault = os.path.join(work, "root", VAULT)
    os.makedirs(os.path.join(vault, "big"))
    os.symlink(tree, os.path.join(vault, "bench"))
    with open(os.path.join(vault, "big", "big.bin"), "wb") as big:
        big.truncate(big_mib << 20)
    return tree


def listed_ids(service, build, work, folder):
    """The ids of the files in the remote folder /`folder`/, as its listing states them."""
    reply = os.path.join(work, f"{folder}.json")
    fetch(service, build, f"/v1/folders{encoded_path([VAULT, folder])}?access_token={TOKEN}"
          "&depth=0", reply)
    with open(reply) as stream:
        return [item["id"] for item in json.load(stream)["result"]["items"] if "id" in item]


def curl_config(service, work, ids):
    """A curl config that fetches every file of `ids`."""
    config = os.path.join(work, "curl.config")
    with open(config, "w") as stream:
        for file_id in ids:
            stream.write(f'url = "{file_url(service, file_id)}"\noutput = "/dev/null"\n')
    return config


def file_url(service, file_id):
    return service.url(f"/v1/files/{quote(file_id, safe='')}/?access_token={TOKEN}")


def signed_in(service, build, program, run_dir):
    """A working directory whose saved token the running service accepts."""
    os.makedirs(run_dir)
    sign_in(service, build, program, run_dir)
    return run_dir


def small_files(program, tree, run_dir, peer):
    ours = run([[program, "diff", tree + "/", "/bench/", "/r", "/hash", "md5"]], cwd=run_dir)
    return ours, run([peer])


def big_file(program, run_dir, peer):
    ours = run([[program, "list", "/big/big.bin", "/hash", "sha256"]], cwd=run_dir)
    peer = run([peer, ["sha256sum"]])
    return ours, peer


def report(title, ours, peer, peer_name, target):
    """Both sides, and ours / the peer's wall time beside its target."""
    print(title)
    for name, (wall, _, peak, _) in (("kumulodiff", ours), (peer_name, peer)):
        print(f"  {name:32} {wall:8.2f} s wall, peak {peak / 1024:7.1f} MiB")
    print(f"  ratio kumulodiff / {peer_name}, wall: {ours[0] / peer[0]:.2f} (target {target})")


def digests(ours, peer):
    return "equal digests" if peer[3].split()[0] in ours[3] else "DIFFERENT digests"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--files", type=int, default=1000)
    parser.add_argument("--big-mib", type=int, default=1024)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.join(build, "diff", "kumulodiff")
    proxy_program = os.path.join(build, "bench", "latency_proxy")
    curl = ["curl", "-sS", "--fail", "--cacert", os.path.join(build, "certs", "ca.pem")]
    work = tempfile.mkdtemp(prefix="kumulo-latency-bench-")
    try:
        tree = make_data(work, args.files, args.big_mib)
        big = f"{args.big_mib} MiB"

        service = Service(build, work)
        try:
            small_ids = listed_ids(service, build, work, "bench")
            config, count = curl_config(service, work, small_ids), len(small_ids)
            big_url = file_url(service, listed_ids(service, build, work, "big")[0])
            run_dir = signed_in(service, build, program, os.path.join(work, "run-rtt0"))
            report(f"RTT 0: diff /r /hash md5 of {count} x 16 KiB, against one curl -K",
                   *small_files(program, tree, run_dir, curl + ["-K", config]), "curl -K",
                   "<= 1.6")
            ours, peer = big_file(program, run_dir, curl + [big_url])
            report(f"RTT 0: list /hash sha256 of {big} ({digests(ours, peer)})", ours, peer,
                   "curl | sha256sum", "<= 0.6")
            print(f"  peak kumulodiff: {ours[2] / 1024:.1f} MiB (target <= 96)")
        finally:
            service.stop()

        service = Service(build, work, port=0)
        try:
            build_port = service.settings["port"]
            with LatencyProxy(service.port, "--delay-ms", DELAY_MS, program=proxy_program,
                              listen=build_port):
                run_dir = signed_in(service, build, program, os.path.join(work, "run-rtt50"))
                parallel = curl + ["--parallel", "--parallel-max", "10", "-K", config]
                report(f"RTT 50 ms: diff /r /hash md5 of {count} x 16 KiB, against curl "
                       "--parallel --parallel-max 10 -K",
                       *small_files(program, tree, run_dir, parallel), "curl --parallel",
                       "<= 1.2")
            with LatencyProxy(service.port, "--delay-ms", DELAY_MS, "--rate", RATE,
                              program=proxy_program, listen=build_port):
                ours, peer = big_file(program, run_dir, curl + [big_url])
            report(f"RTT 50 ms, {RATE} B/s per connection: list /hash sha256 of {big} "
                   f"({digests(ours, peer)})", ours, peer, "curl | sha256sum", "<= 0.2")
            print(f"  kumulodiff faster by {peer[0] / ours[0]:.1f} x (target >= 5)")
        finally:
            service.stop()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
