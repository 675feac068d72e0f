#!/usr/bin/env python3
"""The diff mode against the local service, beside what its parts cost and beside rsync.

Two trees that hold the same: a local tree, and a copy of it (times kept) that the service serves
as the remote folder /bench/. Each run is a whole process under /usr/bin/time -v, once, in the
same run of this script:

- `diff /r` of 100,000 small files in 100 folders, without digests;
- `diff /r /hash md5` of 1,000 files of 1 MiB, every pair downloaded and hashed on both sides.

Each diff is printed beside the sum of the `local` and `list` runs of the same trees with the
same switches (target: diff <= 1.1 x that sum, in wall and in CPU time) and beside
`rsync -rn --checksum` between the local tree and its copy, a peer that answers the same
question between two local trees (absent rsync is said, not installed; scripts/setup.sh installs
it).

Uses the build's port (nothing else may listen there meanwhile); data lives under /tmp and is
deleted afterwards.

usage: bench/diff_bench.py [--build build] [--small-files 100000] [--large-files 1000]
"""
import argparse
import os
import shutil
import subprocess
import tempfile

from remote_list_bench import REPO, measure, signed_in_service

VAULT = "Kumulo Vault Store"


def make_small(tree, files):
    for index in range(files):
        folder = os.path.join(tree, f"d{index // 1000:03d}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"f{index % 1000:03d}.txt"), "w") as file:
            file.write(f"file {index}\n")


def make_large(tree, files):
    block = os.urandom(1 << 20)
    for index in range(files):
        folder = os.path.join(tree, f"d{index // 100:02d}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"f{index % 100:02d}.bin"), "wb") as file:
            file.write(block[index:] + block[:index])


def warm(tree):
    """Reads every file once, so that no contender pays for the disk."""
    for folder, _, names in os.walk(tree):
        for name in names:
            with open(os.path.join(folder, name), "rb") as file:
                while file.read(1 << 22):
                    pass


def rsync_checksum(tree, copy):
    if shutil.which("rsync") is None:
        return None
    return measure(["rsync", "-rn", "--checksum", tree + "/", copy + "/"])


def show(title, runs):
    print(title)
    for name, (cpu, peak, wall) in runs.items():
        print(f"  {name:26} {wall:7.2f} s wall, {cpu:7.2f} s CPU, peak {peak / 1e6:5.0f} MB")


def ratio(label, value, base, target=None):
    quotient = f"{value / base:.2f}" if base > 0 else "-"
    print(f"  ratio {label:30} {quotient}" + (f" (target <= {target})" if target else ""))


def bench(build, work, title, make, files, switches):
    program = os.path.join(build, "diff", "kumulodiff")
    tree, copy = os.path.join(work, "tree"), os.path.join(work, "copy")
    make(tree, files)
    subprocess.run(["cp", "-a", tree, copy], check=True)
    os.makedirs(os.path.join(work, "root", VAULT))
    os.symlink(copy, os.path.join(work, "root", VAULT, "bench"))
    warm(tree)
    warm(copy)
    service, run = signed_in_service(build, program, work)
    try:
        runs = {name: measure([program, *args, *switches], cwd=run) for name, args in [
            ("kumulodiff local", ["local", tree + "/"]),
            ("kumulodiff list", ["list", "/bench/"]),
            ("kumulodiff diff", ["diff", tree + "/", "/bench/"]),
        ]}
    finally:
        service.stop()
    peer = rsync_checksum(tree, copy)
    if peer:
        runs["rsync -rn --checksum"] = peer
    show(f"{title} ({' '.join(switches)})", runs)
    parts = [runs["kumulodiff local"][i] + runs["kumulodiff list"][i] for i in (0, 2)]
    diff = runs["kumulodiff diff"]
    ratio("diff / (local + list), wall:", diff[2], parts[1], 1.1)
    ratio("diff / (local + list), CPU:", diff[0], parts[0], 1.1)
    if peer:
        ratio("diff / rsync, wall:", diff[2], peer[2])
    else:
        print("  rsync: missing (scripts/setup.sh installs it)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    parser.add_argument("--small-files", type=int, default=100_000)
    parser.add_argument("--large-files", type=int, default=1_000)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    for title, make, files, switches in [
        (f"{args.small_files} files of a few bytes", make_small, args.small_files, ["/r"]),
        (f"{args.large_files} files of 1 MiB", make_large, args.large_files,
         ["/r", "/hash", "md5"]),
    ]:
        work = tempfile.mkdtemp(prefix="kumulo-diff-bench-")
        try:
            bench(build, work, title, make, files, switches)
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
