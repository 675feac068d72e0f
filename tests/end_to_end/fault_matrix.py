"""The fault matrix: `list` and `diff` with /r /hash sha256 over a tree of empty, tiny and large
files and a folder of many small ones that download at the same time, run through the whole
program against the local service under each fault of its plan, alone and mixed, on one file or
on many at once. Every run must end one of two ways: exactly the output and exit code of the
fault-free run, or exit code 2 with the reason on standard error and an output that claims
nothing the run did not check. A run that outlasts its time bound counts as a hang. The cases
run side by side on a few services, each with an account of its own that holds the same tree.

    python3 fault_matrix.py   (with KUMULODIFF, KUMULO_SETTINGS and PYTHONPATH set as ctest does)

prints one line per run (case, mode, outcome, exit code, seconds) and the totals. KUMULODIFF is
a build of the program whose pauses last milliseconds and whose connections give up after two
seconds of silence, and which connects to the port of KUMULODIFF_TEST_PORT
(test_programs/short_timings_main.cc)."""
import base64
import json
import os
import re
import queue
import subprocess
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

from local_service import LocalService, SignedInRun, class_scratch

VAULT = "Kumulo Vault Store"
MIB = 1 << 20
JAN_15 = 1389744000  # 2014-01-15 00:00 UTC
# Path in the tree: size. Every size around the download's range of 4 MiB, a file of several
# ranges, and many small files that are in flight together.
SIZES = {"empty.bin": 0, "one.bin": 1, "sub/below.bin": 4 * MIB - 1, "sub/above.bin": 4 * MIB + 1,
         "sub/deep/large.bin": 20 * MIB,
         **{f"many/f{index:02d}.bin": 1000 * index + 1 for index in range(40)}}
# Same size and time on both sides, different bytes: the fault-free run reports it different, so
# a run that claims a pair the same without comparing digests cannot match it.
DIFFERS = "sub/differs.bin"
RUN_SECONDS = 120  # the time bound of each run
STALL_SECONDS = 6  # three times the short build's receive time-out
# Services that run cases side by side. Most of a case's time is spent waiting (stalls, time-outs,
# retries), so more of them than there are processors shortens the matrix.
ACCOUNTS = 3


def encoded(name):
    return base64.urlsafe_b64encode(name.encode()).decode()


FILES = "/v1/files/"
FOLDERS = "/v1/folders"
# The deep listing of the compared folder, which comes after the listings of its ancestors.
TREE_LISTING = "/v1/folders/" + "/".join(encoded(name) for name in (VAULT, "tree"))
# The downloads of one file: a fault that never ends fails that file alone, which is enough to
# show how the run ends and keeps the matrix short. One file of one byte, one of two ranges.
ONE_BYTE = FILES + encoded(f"{VAULT}/tree/one.bin")
TWO_CHUNKS = FILES + encoded(f"{VAULT}/tree/sub/above.bin")
# Two of the many small files.
MANY_3 = FILES + encoded(f"{VAULT}/tree/many/f03.bin")
MANY_17 = FILES + encoded(f"{VAULT}/tree/many/f17.bin")
LARGE = FILES + encoded(f"{VAULT}/tree/sub/deep/large.bin")
HEAD_CUT_SHORT = "HTTP/1.1 200 OK\r\nContent-Type: application/js"
GZIP_OF_EMPTY_LISTING = "H4sIAAAAAAACA6tWKkotLs0pUbJSqFbKLEnNLQayomNrawGuFqsqGQAAAA=="

EXACT, FAILURE = "exact", "clear failure"


def on(prefix, count=None, headers=None, **actions):
    """A rule for the requests whose path starts with `prefix` (and whose headers start with
    `headers`): the next `count` of them, or all."""
    rule = {"match": {"path_prefix": prefix, **({"headers": headers} if headers else {})},
            **actions}
    if count is not None:
        rule["count"] = count
    return rule


def one_entry_listing(**members):
    """A listing of the compared folder with one file entry whose members `members` replace."""
    entry = {"name": "one.bin", "path": TREE_LISTING[len(FOLDERS):] + "/" + encoded("one.bin"),
             "id": encoded(f"{VAULT}/tree/one.bin"), "size": 1, "mtime": JAN_15 * 1000,
             **members}
    return json.dumps({"result": {"items": [entry]}})


# Replies of 200 to the tree's listing that are no listing: each must be asked for again, and
# never read as an empty folder.
NOT_LISTINGS = [
    ("an HTML page", {"body": "<html><body>Sign in to the network</body></html>"}),
    ("an empty body", {"body": ""}),
    ("{}", {"body": "{}"}),
    ("an error object", {"body": '{"error": {"code": 500, "message": "busy"}}'}),
    ("a JSON string", {"body": '"items"'}),
    ("items an object", {"body": '{"result": {"items": {}}}'}),
    ("items null", {"body": '{"result": {"items": null}}'}),
    ("a byte-order mark first", {"body_prefix": "\ufeff"}),
    ("a gzip body never asked for",
     {"body_base64": GZIP_OF_EMPTY_LISTING, "add_header": "Content-Encoding: gzip"}),
]
# Listings whose one entry cannot be read: the listing is incomplete, never a zero.
UNUSABLE_ENTRIES = [
    ("names all null", {"name": None}),
    ("a size that is a string", {"size": "1"}),
    ("a time that is negative", {"mtime": -1}),
]

# (case, fault plan, outcome it must have: faults within the program's retries are overcome,
# those beyond end the run incomplete; None where either is sound).
CASES = [
    ("no fault", [], EXACT),
    ("two connections allowed", [{"max_connections": 2}], EXACT),
    ("listing 503 x3, within its retries", [on(FOLDERS, 3, status=503)], EXACT),
    ("listing 503 always", [on(FOLDERS, status=503)], FAILURE),
    ("download 503 x20, within its retries", [on(FILES, 20, status=503)], EXACT),
    ("download 503 always", [on(ONE_BYTE, status=503)], FAILURE),
    ("listing closed before the status line", [on(FOLDERS, 2, close=True)], EXACT),
    ("download closed before the status line", [on(FILES, 2, close=True)], EXACT),
    ("download closed before the status line always", [on(ONE_BYTE, close=True)], FAILURE),
    ("listing closed inside the headers", [on(FOLDERS, 2, raw_reply=HEAD_CUT_SHORT)], EXACT),
    ("download closed inside the headers", [on(FILES, 2, raw_reply=HEAD_CUT_SHORT)], EXACT),
    ("download closed after the status line", [on(FILES, 2, status_line_only=206)], EXACT),
    ("listing closed inside the body", [on(FOLDERS, 2, partial_body=40)], EXACT),
    ("download closed inside the body", [on(FILES, 2, partial_body=MIB)], EXACT),
    ("listing reply cut short", [on(FOLDERS, 2, content_length=30)], EXACT),
    ("listing reply cut short always", [on(FOLDERS, content_length=30)], FAILURE),
    ("listing body longer than announced", [on(FOLDERS, 2, content_length=1 << 40)], EXACT),
    ("download body shorter than announced", [on(FILES, 2, content_length=1000)], EXACT),
    ("download body longer than announced", [on(FILES, 2, content_length=1 << 40)], EXACT),
    ("206 one byte short", [on(FILES, 2, wrong_range_length=-1)], EXACT),
    ("206 one byte long", [on(FILES, 2, wrong_range_length=1)], EXACT),
    ("206 wrong length always", [on(TWO_CHUNKS, wrong_range_length=-1)], FAILURE),
    ("Content-Range one byte later", [on(FILES, 2, shift_range=1)], EXACT),
    ("Content-Range one byte earlier", [on(FILES, 2, shift_range=-1)], EXACT),
    ("Content-Range shifted always", [on(TWO_CHUNKS, shift_range=1)], FAILURE),
    ("Range ignored", [on(FILES, 2, ignore_range=True)], EXACT),
    ("Range ignored always", [on(FILES, ignore_range=True)], EXACT),
    ("listing stalls past the receive time-out", [on(FOLDERS, 1, stall_seconds=STALL_SECONDS)],
     EXACT),
    ("download stalls past the receive time-out", [on(FILES, 1, stall_seconds=STALL_SECONDS)],
     EXACT),
    ("idle connections closed between requests", [{"idle_close_seconds": 0.2}], EXACT),
    ("401 on a download mid-run", [on(FILES, 1, status=401)], None),
    ("401 on the tree's listing mid-run", [on(TREE_LISTING, 1, status=401)], None),
    ("mixed: listing 503s, body cut, range shifted, idle closes",
     [on(FOLDERS, 2, status=503), on(FILES, 1, partial_body=MIB), on(FILES, 3, shift_range=-1),
      {"idle_close_seconds": 0.2}], EXACT),
    ("mixed: stall, 401, short 206, closed headers",
     [on(FILES, 1, stall_seconds=STALL_SECONDS), on(FILES, 2, status=401),
      on(FILES, 3, wrong_range_length=-1), on(FOLDERS, 1, raw_reply=HEAD_CUT_SHORT)], None),
    ("mixed: listing recovers, downloads never do",
     [on(FOLDERS, 2, close=True), on(ONE_BYTE, status=503)], FAILURE),
    ("mixed: listing cut short always, downloads fine", [on(FOLDERS, content_length=30),
                                                         on(FILES, 2, shift_range=1)], FAILURE),
    *((f"tree listing is {name}, twice", [on(TREE_LISTING, 2, **actions)], EXACT)
      for name, actions in NOT_LISTINGS),
    *((f"tree listing is {name}, always", [on(TREE_LISTING, **actions)], FAILURE)
      for name, actions in NOT_LISTINGS),
    *((f"tree listing has {name}", [on(TREE_LISTING, body=one_entry_listing(**members))],
       FAILURE) for name, members in UNUSABLE_ENTRIES),
    ("deep listing with every folder after its content",
     [on(TREE_LISTING, reverse_entries=True)], EXACT),
    ("listing silent always", [on(TREE_LISTING, stall_seconds=STALL_SECONDS)], FAILURE),
    ("listing 404", [on(TREE_LISTING, status=404)], FAILURE),
    ("listing 302", [on(TREE_LISTING, status=302)], FAILURE),
    ("listing 401 with the token still valid", [on(TREE_LISTING, status=401)], FAILURE),
    ("download 404", [on(ONE_BYTE, status=404)], FAILURE),
    ("download 403", [on(ONE_BYTE, status=403)], FAILURE),
    ("download 410", [on(ONE_BYTE, status=410)], FAILURE),
    ("download 302", [on(ONE_BYTE, status=302)], FAILURE),
    ("download 401 with the token still valid", [on(ONE_BYTE, status=401)], FAILURE),
    ("download silent always", [on(ONE_BYTE, stall_seconds=STALL_SECONDS)], FAILURE),
    ("file changed after the listing", [on(TWO_CHUNKS, range_total_delta=5)], FAILURE),
    ("downloads at 20 MB/s per connection", [on(FILES, rate_bytes_per_second=20_000_000)], EXACT),
    ("first range of the large file late, not silent",
     [on(LARGE, 1, stall_seconds=1.5, headers={"Range": "bytes=0-"})], EXACT),
    # Faults on many files in flight at once.
    ("503 bursts on many files at once", [on(FILES, 80, status=503)], EXACT),
    ("bodies cut on many files at once", [on(FILES, 30, partial_body=500)], EXACT),
    ("ranges shifted on many files at once", [on(FILES, 20, shift_range=1)], EXACT),
    ("some connections stall while the others finish", [on(FILES, 4, stall_seconds=STALL_SECONDS)],
     EXACT),
    ("two files fail for good while the others finish",
     [on(MANY_3, status=404), on(MANY_17, status=503)], FAILURE),
    ("mixed on many files: 503s, cut bodies, stalls, shifted ranges",
     [on(FILES, 20, status=503), on(FILES, 10, partial_body=700), on(FILES, 2, stall_seconds=3),
      on(FILES, 10, shift_range=-1)], EXACT),
]

SUMMARY = re.compile(r"(left  only|right only|all|same|diff):\d+")


def write_random(path, size, mtime):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as stream:
        for start in range(0, size, 8 * MIB):
            stream.write(os.urandom(min(8 * MIB, size - start)))
    os.utime(path, (mtime, mtime))


def write_differs(root, content):
    with open(os.path.join(root, DIFFERS), "wb") as stream:
        stream.write(content)
    os.utime(os.path.join(root, DIFFERS), (JAN_15, JAN_15))


def date_folders(root):
    """Every folder gets the files' time, so that the folders of every account compare the same
    with the local ones however much later the account was filled."""
    for folder, _, _ in os.walk(root):
        os.utime(folder, (JAN_15, JAN_15))


def plant_local(local):
    for name, size in SIZES.items():
        write_random(os.path.join(local, name), size, JAN_15)
    write_differs(local, b"ab")
    date_folders(local)


def plant_remote(local, remote):
    """The local tree's files (hard links: every account shares the local tree's bytes), and the
    pair that differs only in its bytes."""
    for name in SIZES:
        os.makedirs(os.path.dirname(os.path.join(remote, name)), exist_ok=True)
        os.link(os.path.join(local, name), os.path.join(remote, name))
    write_differs(remote, b"ba")
    date_folders(remote)


def lines_of_less_checked(clean, out):
    """True when every line of `out` stands in the fault-free output `clean` or is such a line
    with less claimed: a listed file without its digest, a pair marked (<>) instead of (==), the
    counts of same and different pairs."""
    known = set(clean.splitlines())
    for line in out.splitlines():
        if line in known or (SUMMARY.fullmatch(line) and line.split(":")[0] in ("same", "diff")):
            continue
        if line.startswith("(<>)") and "(==)" + line[4:] in known:
            continue
        if any(full.startswith(line) and full != line for full in known):
            continue
        return False
    return True


REASONS = ("cannot ", "remote file changed during the check: ")


def verdict(clean, code, out, err):
    if (code, out) == clean:
        return EXACT
    reasons = [line for line in err.splitlines() if line.startswith(REASONS)]
    if code == 2 and reasons and lines_of_less_checked(clean[1], out):
        return FAILURE
    return "WRONG"


class Account:
    """A service of its own whose account holds the tree, and a working directory signed in to
    it; one case at a time runs on it."""

    def __init__(self, test_case, local):
        self.service = test_case.enterClassContext(LocalService())
        plant_remote(local, os.path.join(self.service.root, VAULT, "tree"))
        self.runner = SignedInRun(test_case, self.service)
        self.modes = {"list": ("list", "/tree/", "/r", "/hash", "sha256"),
                      "diff": ("diff", local + "/", "/tree/", "/r", "/hash", "sha256")}

    def run_mode(self, mode):
        start = time.monotonic()
        try:
            code, out, err = self.runner.run(*self.modes[mode], timeout=RUN_SECONDS)
        except subprocess.TimeoutExpired:
            code, out, err = None, "", "hang"
        return code, out, err, time.monotonic() - start

    def plan_acted_since(self, acted_before, requests_before, rules):
        """Whether the plan acted on a request of the last run. A stalled request is logged when
        its stall ends, which may be after the run. A connection limit turns connections away
        unlogged: it acted when every download of the run went over one connection."""
        if any("max_connections" in rule for rule in rules):
            return len(self.service.connections_since(requests_before, FILES)) == 1
        give_up = time.monotonic() + STALL_SECONDS + 5
        while self.service.faults_acted() == acted_before and time.monotonic() < give_up:
            time.sleep(0.1)
        return self.service.faults_acted() > acted_before

    def run_case(self, clean, case, rules, expected):
        """Both modes under the case's plan: (rows of the matrix, what went unexpectedly)."""
        rows, unexpected = [], []
        for mode in self.modes:
            self.service.set_faults(rules)  # a plan read again counts from the start
            acted_before = self.service.faults_acted()
            requests_before = len(self.service.requests())
            code, out, err, seconds = self.run_mode(mode)
            outcome = verdict(clean[mode], code, out, err) if code is not None else "WRONG"
            rows.append((case, mode, outcome, code, seconds))
            if outcome == "WRONG" or (expected and outcome != expected):
                unexpected.append(f"{case} / {mode}: {outcome}, exit {code}, expected "
                                  f"{expected or 'either'}\n{out}{err[-2000:]}")
            if rules and not self.plan_acted_since(acted_before, requests_before, rules):
                unexpected.append(f"{case} / {mode}: the fault plan never acted")
        self.service.set_faults([])
        return rows, unexpected


class FaultMatrixTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        local = os.path.join(class_scratch(cls, "kumulo-faults-"), "tree")
        plant_local(local)
        cls.accounts = [Account(cls, local) for _ in range(ACCOUNTS)]

    def test_every_fault_ends_exact_or_as_a_clear_failure(self):
        first = self.accounts[0]
        clean = {mode: first.run_mode(mode)[:2] for mode in first.modes}
        self.assertEqual(clean["diff"][0], 12, "the fault-free diff finds the one pair that differs")
        self.assertEqual(clean["list"][0], 0)
        idle = queue.Queue()
        for account in self.accounts:
            idle.put(account)

        def run_on_an_idle_account(case):
            account = idle.get()
            try:
                return account.run_case(clean, *case)
            finally:
                idle.put(account)

        with ThreadPoolExecutor(ACCOUNTS) as pool:
            results = list(pool.map(run_on_an_idle_account, CASES))
        print_matrix([row for rows, _ in results for row in rows])
        self.assertEqual([line for _, lines in results for line in lines], [])

    def test_files_that_fail_for_good_leave_the_others_whole(self):
        """Two of the many files fail for good while the others download beside them: only those
        two lose their digests, each with its reason, and every other line is the clean one."""
        account = self.accounts[0]
        clean = account.run_mode("list")[1]
        account.service.set_faults([on(MANY_3, status=404), on(MANY_17, status=503)])
        code, out, err, _ = account.run_mode("list")
        account.service.set_faults([])
        expected = re.sub(r"(many\\f(03|17)\.bin)\nSHA256:[0-9a-f]+\n", r"\1", clean)
        self.assertNotEqual(expected, clean)
        self.assertEqual((code, out), (2, expected), err[-2000:])
        self.assertIn("cannot hash \\tree\\many\\f03.bin: the service answered 404\n", err)
        self.assertIn("cannot hash \\tree\\many\\f17.bin\n", err)


def print_matrix(rows):
    print(f"\n{'case':58} {'mode':5} {'outcome':14} {'exit':>4} {'seconds':>7}")
    for case, mode, outcome, code, seconds in rows:
        print(f"{case:58} {mode:5} {outcome:14} {str(code):>4} {seconds:7.1f}")
    outcomes = [row[2] for row in rows]
    print(f"cases run: {len(rows)}, exact: {outcomes.count(EXACT)}, "
          f"clear failure: {outcomes.count(FAILURE)}, wrong verdicts: {outcomes.count('WRONG')}, "
          f"seconds: {sum(row[4] for row in rows):.0f}", flush=True)


if __name__ == "__main__":
    unittest.main()
