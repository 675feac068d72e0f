#!/usr/bin/env python3
"""Times the library's JSON reader against Python's on one large listing reply.

Generates a whole-subtree listing reply of 200,000 entries (about 50 MB) shaped like the
service's: {"result": {"items": [...]}} with "name", "path", "id", "size", "mtime", "ctime" and
"birth_time", some names not ASCII. Then it runs, on the same file and in the same run, the
json_parse driver and `python3 -c "import json,sys; json.load(open(sys.argv[1]))"`, each as a
whole process under /usr/bin/time -v (reading the file included), and prints the best wall time
of a few rounds (wall and CPU), the time ratios and each one's peak memory as a multiple of the text's size.

usage: bench/json_bench.py [--driver build/bench/json_parse] [--entries 200000] [--rounds 3]
"""
import argparse
import base64
import json
import os
import random
import re
import subprocess
import sys
import tempfile

NAMES = ["report", "photo", "Café", "Ünïcödé", "写真", "фото", "notes", "backup", "draft",
         "κείμενο", "music", "Übersicht", "summary", "archive", "resume"]
EXTENSIONS = [".pdf", ".jpg", ".txt", ".docx", ".mp3", ".zip", ""]


def encode(name):
    return base64.urlsafe_b64encode(name.encode("utf-8")).decode("ascii")


def listing_entries(count, seed=2014):
    """Entries of a tree walked depth first: folders of about thirty entries, two levels deep."""
    rng = random.Random(seed)
    folders = [([], "")]
    entries = []
    while len(entries) < count:
        names, prefix = folders[rng.randrange(len(folders))]
        is_folder = len(names) < 2 and rng.random() < 0.05
        name = f"{rng.choice(NAMES)}-{len(entries):06d}"
        name += "" if is_folder else rng.choice(EXTENSIONS)
        path = prefix + "/" + encode(name)
        mtime = 1389744000000 + rng.randrange(10 ** 11)
        entry = {"name": name, "path": path}
        if is_folder:
            folders.append((names + [name], path))
        else:
            entry["id"] = encode("/".join(names + [name]))
        entry.update(size=0 if is_folder else rng.randrange(10 ** 9), mtime=mtime,
                     ctime=mtime + rng.randrange(1000), birth_time=mtime - rng.randrange(10 ** 6))
        entries.append(entry)
    return entries


def measure(command):
    """Runs one whole process under /usr/bin/time -v: (wall seconds, CPU seconds, peak bytes)."""
    result = subprocess.run(["/usr/bin/time", "-v"] + command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"failed: {' '.join(command)}\n{result.stderr}")
    wall = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", result.stderr)
    peak = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    cpu = sum(float(re.search(rf"{kind} time \(seconds\): (\S+)", result.stderr).group(1))
              for kind in ("User", "System"))
    seconds = 0.0
    for part in wall.group(1).split(":"):
        seconds = seconds * 60 + float(part)
    return seconds, cpu, int(peak.group(1)) * 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--driver", default=os.path.join("build", "bench", "json_parse"))
    parser.add_argument("--entries", type=int, default=200000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    if not os.access(args.driver, os.X_OK):
        sys.exit(f"no driver at {args.driver}: build it first (cmake --build build)")

    with tempfile.TemporaryDirectory(prefix="json_bench_") as scratch:
        path = os.path.join(scratch, "listing.json")
        reply = {"result": {"items": listing_entries(args.entries)}}
        with open(path, "w", encoding="utf-8") as out:
            json.dump(reply, out, ensure_ascii=False)
        size = os.path.getsize(path)
        print(f"listing reply: {args.entries} entries, {size / 1e6:.1f} MB")
        print(subprocess.run([args.driver, path], capture_output=True, text=True).stdout.strip())

        ours, python = [], []
        for _ in range(args.rounds):
            ours.append(measure([args.driver, path]))
            python.append(measure([sys.executable, "-c",
                                   "import json,sys; json.load(open(sys.argv[1]))", path]))
    report(size, ours, python)


def report(size, ours, python):
    """Prints the best wall and CPU time of the rounds, their ratios and the peak memory."""
    summary = {}
    for name, runs in (("ours", ours), ("python", python)):
        wall, cpu = min(run[0] for run in runs), min(run[1] for run in runs)
        peak = max(run[2] for run in runs)
        summary[name] = wall, cpu
        print(f"{name + ':':8}{wall:.2f} s wall, {cpu:.2f} s CPU, "
              f"peak {peak / 1e6:.0f} MB = {peak / size:.2f} x text")
    (ours_wall, ours_cpu), (python_wall, python_cpu) = summary["ours"], summary["python"]
    print(f"time ratio ours/python: wall {ours_wall / python_wall:.2f}, "
          f"CPU {ours_cpu / python_cpu:.2f}")

if __name__ == "__main__":
    main()
