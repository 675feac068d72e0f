"""Runs the local-listing benchmark: makes the data set under /tmp, warms the page cache, times
each case against its peer tool and prints the ratios; the data set is deleted at the end.

Each command runs RUNS times and its fastest wall time counts. The CPU time (user + system) of
that run is shown as well: on a machine shared with other work the wall time also measures the
neighbours, while the CPU time is the work each contender did.

usage: local_bench.py DRIVER LARGE_MIB SMALL_FILES RUNS
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

MIB = 1 << 20


def mixed_sizes(total):
    """File sizes from 512 MiB down to 16 KiB, each size class holding about the same bytes."""
    classes = [512 * MIB, 128 * MIB, 32 * MIB, 4 * MIB, 1 * MIB, 256 * 1024, 16 * 1024]
    share = total // len(classes)
    sizes = []
    for size in classes:
        sizes += [size] * (share // size)
    if total > sum(sizes):
        sizes.append(total - sum(sizes))
    return sizes


def write_large(root, total):
    block = os.urandom(8 * MIB)
    for index, size in enumerate(mixed_sizes(total)):
        directory = os.path.join(root, f"d{index % 8}")
        os.makedirs(directory, exist_ok=True)
        with open(os.path.join(directory, f"f{index:05}.bin"), "wb") as out:
            for start in range(0, size, len(block)):
                out.write(block[: min(len(block), size - start)])


def write_small(root, count):
    block = os.urandom(1024 * 1000)
    for index in range(count):
        directory = os.path.join(root, f"d{index // 1000:04}")
        os.makedirs(directory, exist_ok=True)
        with open(os.path.join(directory, f"f{index % 1000:04}.bin"), "wb") as out:
            out.write(block[(index % 1000) * 1024 : (index % 1000 + 1) * 1024])


def warm(root):
    for directory, _, names in os.walk(root):
        for name in names:
            with open(os.path.join(directory, name), "rb") as source:
                while source.read(8 * MIB):
                    pass


def run_once(command):
    """(wall seconds, CPU seconds) of one run, output discarded."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {command}")
    return wall, usage.ru_utime + usage.ru_stime


def measure(command, runs):
    return min(run_once(command) for _ in range(runs))


def each_file(tool, root):
    return ["sh", "-c", f'find "$0" -type f -print0 | xargs -0 {tool}', root]


def main():
    driver, large_mib, small_files, runs = sys.argv[1], *map(int, sys.argv[2:5])
    data = tempfile.mkdtemp(prefix="kumulo-bench.", dir="/tmp")
    try:
        large, small = os.path.join(data, "large"), os.path.join(data, "small")
        print(f"making {large_mib} MiB in files of mixed sizes and {small_files} files of 1 KiB")
        write_large(large, large_mib * MIB)
        write_small(small, small_files)
        warm(data)
        local = [driver, "local"]
        six = ["md5,sha1,sha256,sha384,sha512,ripemd160"]
        cases = [
            ("SHA256, large files", local + [large + "/", "/r", "/hash", "SHA256"],
             each_file("sha256sum", large), "sha256sum"),
            ("MD5, large files", local + [large + "/", "/r", "/hash", "MD5"],
             each_file("md5sum", large), "md5sum"),
            ("all six digests, large files", local + [large + "/", "/r", "/hash"] + six,
             ["rhash", "--md5", "--sha1", "--sha256", "--sha384", "--sha512", "--ripemd160",
              "-r", large], "rhash, the same six"),
            (f"MD5, {small_files} files of 1 KiB", local + [small + "/", "/r", "/hash", "MD5"],
             each_file("md5sum", small), "md5sum"),
            ("listing, no digests, small files", local + [small + "/", "/r"],
             ["find", small, "-printf", "%P %s %T@\n"], "find (name, size, time)"),
        ]
        print(f"cores: {os.cpu_count()}, load before: {os.getloadavg()[0]:.2f}")
        print(f"{'case':34} {'ours s':>7} {'tool s':>7} {'wall':>7}   {'ours cpu':>8} "
              f"{'tool cpu':>8} {'cpu':>7}   peer")
        for label, ours, theirs, peer in cases:
            (ours_wall, ours_cpu), (their_wall, their_cpu) = measure(ours, runs), measure(theirs, runs)
            print(f"{label:34} {ours_wall:7.2f} {their_wall:7.2f} {ours_wall / their_wall:6.2f}x   "
                  f"{ours_cpu:8.2f} {their_cpu:8.2f} {ours_cpu / their_cpu:6.2f}x   {peer}",
                  flush=True)
        print(f"load after: {os.getloadavg()[0]:.2f}")
    finally:
        shutil.rmtree(data)


if __name__ == "__main__":
    main()
