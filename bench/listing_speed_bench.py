#!/usr/bin/env python3
"""Listings and JSON against their peer tools, and the new build against an older one.

Each case runs the program of this build ("new"), the same program of an older build ("old")
and a peer tool on the same data, each as a whole process, and prints CPU seconds (user +
system, the best of --runs runs; for new and peer also the system's part of that run, mostly
the kernel handing out fresh memory), the new / peer ratio beside its target, and whether the old
and new outputs (standard output, standard error and exit code) are byte for byte the same:

  list /r of a remote tree of 200,000 entries   vs python3 json.load of the same reply
  list of one remote folder of 1,000,000 entries vs python3 json.load of the same reply
      (also the peak memory as a multiple of the reply's size)
  local /r /v of 100,000 files                  vs find -printf '%p %s %T@\\n'
  local /r of the same files                    vs the same find
  local /r /hash md5 of 100,000 files of 1 KiB  vs find | xargs md5sum
  the JSON reader on 10 million small numbers   vs python3 json.load
  the JSON reader on a 57 MB listing reply      vs python3 json.load

The old build is made from --old-rev (a commit) in a worktree under /tmp, with this build's
certificates, once per commit; --old-build names one made already. The remote cases start the
local service on the build's port, so nothing else may listen there meanwhile.
Data lives under /tmp and is deleted afterwards.
"""
import argparse
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile

BENCH = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(BENCH)
sys.path.insert(0, BENCH)
import json_bench  # noqa: E402  (the listing reply's shape)
import local_bench  # noqa: E402  (the small files)
import remote_list_bench as remote  # noqa: E402  (the service, the sign-in, the remote tree)

OLD_TARGETS = ["kumulodiff", "local_list_driver", "json_parse"]
JSON_LOAD = ["/usr/bin/python3", "-c", "import json, sys; json.load(open(sys.argv[1]))"]


class Programs:
    """The three programs a case runs, of one build."""

    def __init__(self, build):
        self.kumulodiff = os.path.join(build, "diff", "kumulodiff")
        self.local = os.path.join(build, "bench", "local_list_driver")
        self.json = os.path.join(build, "bench", "json_parse")


def build_old(rev, new_build):
    """A build of `rev` that trusts this build's certificates; made once per commit."""
    commit = subprocess.run(["git", "-C", REPO, "rev-parse", "--short", rev], check=True,
                            capture_output=True, text=True).stdout.strip()
    source = f"/tmp/kumulo-old-{commit}"
    build = os.path.join(source, "build")
    if not os.path.isdir(source):
        subprocess.run(["git", "-C", REPO, "worktree", "add", "--detach", source, commit],
                       check=True, capture_output=True)
    if not os.path.isdir(os.path.join(build, "certs")):
        shutil.copytree(os.path.join(new_build, "certs"), os.path.join(build, "certs"))
    subprocess.run(["cmake", "-S", source, "-B", build, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=RelWithDebInfo"], check=True, capture_output=True)
    print(f"building the old programs of {commit} in {build} ...", flush=True)
    subprocess.run(["nice", "-n", "10", "ninja", "-C", build] + OLD_TARGETS, check=True,
                   stdout=subprocess.DEVNULL)
    return build


def run_once(command, cwd):
    """(CPU seconds, system seconds, peak bytes, output) of one whole process."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, cwd=cwd,
                            capture_output=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    system = after.ru_stime - before.ru_stime
    cpu = (after.ru_utime - before.ru_utime) + system
    stderr, _, peak = result.stderr.rstrip(b"\n").rpartition(b"\n")
    return cpu, system, int(peak) * 1024, (result.returncode, result.stdout, stderr)


def best(command, runs, cwd=None):
    """The CPU and system seconds of the least costly of `runs` runs, the least peak, and the
    output of the last."""
    results = [run_once(command, cwd) for _ in range(runs)]
    cpu, system, _, _ = min(results, key=lambda r: r[0])
    return cpu, system, min(r[2] for r in results), results[-1][3]


def compare(label, new, old, peer, target, runs, cwd=None, size=None, memory_target=None):
    """Prints one case: CPU of new, old and peer, the ratio to the target, outputs compared."""
    new_cpu, new_system, new_peak, new_out = best(new, runs, cwd)
    old_cpu, _, _, old_out = best(old, runs, cwd)
    peer_cpu, peer_system, peer_peak, _ = best(peer, runs, cwd)
    same = "same output" if new_out == old_out else "OUTPUT DIFFERS"
    if new_out[0] != 0:
        same += f" (exit code {new_out[0]})"
    ratio = new_cpu / peer_cpu
    verdict = "met" if ratio <= target else "NOT met"
    print(f"{label}\n  new {new_cpu:6.2f} s   old {old_cpu:6.2f} s   peer {peer_cpu:6.2f} s   "
          f"new/peer {ratio:.2f} (target <= {target}: {verdict}; old/peer "
          f"{old_cpu / peer_cpu:.2f})   {same}\n"
          f"  of which system: new {new_system:.2f} s   peer {peer_system:.2f} s", flush=True)
    if size:
        memory = new_peak / size
        verdict = "met" if memory <= memory_target else "NOT met"
        print(f"  peak memory: new {new_peak / 2**20:.0f} MiB = {memory:.2f} x the reply "
              f"(target <= {memory_target}: {verdict}); peer {peer_peak / 2**20:.0f} MiB",
              flush=True)


def remote_cases(new, old, args, work):
    root = os.path.join(work, "root")
    remote.make_tree(root, args.folders, args.files)
    one = os.path.join(root, "Kumulo Vault Store", "one", "all")
    os.makedirs(one)
    for file in range(args.folder_entries):
        open(os.path.join(one, f"{remote.NAMES[file % 5]}-{file:07d}"), "wb").close()
    build = os.path.dirname(os.path.dirname(new.kumulodiff))
    service, run = remote.signed_in_service(build, new.kumulodiff, work)
    try:
        for label, target, names, deep in [
                (f"list /r of {args.folders * (args.files + 1)} entries", "/bench/",
                 ["bench"], True),
                (f"list of one folder of {args.folder_entries} entries", "/one/all/",
                 ["one", "all"], False)]:
            reply = os.path.join(work, "reply.json")
            query = "&depth=0" if deep else ""
            remote.fetch(service, build, "/v1/folders" + remote.encoded_path(
                ["Kumulo Vault Store"] + names) + f"?access_token={remote.TOKEN}{query}", reply)
            switches = ["/r"] if deep else []
            compare(label, [new.kumulodiff, "list", target] + switches,
                    [old.kumulodiff, "list", target] + switches, JSON_LOAD + [reply], 0.5,
                    args.runs, cwd=run, size=os.path.getsize(reply), memory_target=3)
    finally:
        service.stop()


def local_cases(new, old, args, work):
    small = os.path.join(work, "small")
    local_bench.write_small(small, args.local_files)
    local_bench.warm(small)
    find = ["find", small, "-printf", "%p %s %T@\n"]
    md5 = local_bench.each_file("md5sum", small)
    for label, switches, peer, target in [
            (f"local /r /v of {args.local_files} files", ["/r", "/v"], find, 1.5),
            (f"local /r of {args.local_files} files", ["/r"], find, 1.2),
            (f"local /r /hash md5 of {args.local_files} files of 1 KiB",
             ["/r", "/hash", "md5"], md5, 1.0)]:
        compare(label, [new.local, "local", small + "/"] + switches,
                [old.local, "local", small + "/"] + switches, peer, target, args.runs)


def json_cases(new, old, args, work):
    numbers = os.path.join(work, "numbers.json")
    with open(numbers, "w") as out:
        out.write("[" + ",".join(str(i * 7919 % 100000) for i in range(args.numbers)) + "]")
    listing = os.path.join(work, "listing.json")
    with open(listing, "w", encoding="utf-8") as out:
        json.dump({"result": {"items": json_bench.listing_entries(args.reply_entries)}}, out,
                  ensure_ascii=False)
    for label, path, target in [
            (f"JSON reader, {args.numbers} numbers", numbers, 1.0),
            (f"JSON reader, a {os.path.getsize(listing) / 1e6:.0f} MB listing reply", listing,
             0.3)]:
        compare(label, [new.json, path], [old.json, path], JSON_LOAD + [path], target,
                args.runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(REPO, "build"))
    old_build = parser.add_mutually_exclusive_group(required=True)
    old_build.add_argument("--old-rev", help="a commit to build the old programs from")
    old_build.add_argument("--old-build", help="a build directory of the old programs")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--folders", type=int, default=200)
    parser.add_argument("--files", type=int, default=999)
    parser.add_argument("--folder-entries", type=int, default=1000000)
    parser.add_argument("--local-files", type=int, default=100000)
    parser.add_argument("--numbers", type=int, default=10000000)
    parser.add_argument("--reply-entries", type=int, default=205000)
    parser.add_argument("--cases", default="remote,local,json")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    old = Programs(os.path.abspath(args.old_build) if args.old_build
                   else build_old(args.old_rev, build))
    new = Programs(build)
    print(f"cores: {os.cpu_count()}, load: {os.getloadavg()[0]:.2f}; CPU seconds, best of "
          f"{args.runs}", flush=True)
    for name, case in [("json", json_cases), ("local", local_cases), ("remote", remote_cases)]:
        if name not in args.cases.split(","):
            continue
        work = tempfile.mkdtemp(prefix="kumulo-listing-bench-")
        try:
            case(new, old, args, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
