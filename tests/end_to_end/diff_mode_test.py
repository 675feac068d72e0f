"""End-to-end tests of the diff mode: the built program compares a local tree with a folder of the
local service's account, and ends with exit code 2 when a side cannot be read."""
import base64
import os
import unittest

from local_service import LocalService, SignedInRun, class_scratch, write

VAULT = "Kumulo Vault Store"
JAN_15 = 1389744000  # 2014-01-15 00:00 UTC
HALF_SECOND = 500_000_000

# name: (local content, remote content, local time, remote time), times in nanoseconds since
# 1970; None: no such entry on that side. A name ending in "/" is a directory.
EVERY_KIND = {
    "same.txt": ("same", "same", JAN_15 * 10**9 + HALF_SECOND, JAN_15 * 10**9),
    "size.txt": ("longer", "short", JAN_15 * 10**9, JAN_15 * 10**9),
    "time.txt": ("t", "t", (JAN_15 + 60) * 10**9, JAN_15 * 10**9),
    "content.txt": ("abc", "abd", JAN_15 * 10**9, JAN_15 * 10**9),
    "local.txt": ("l", None, JAN_15 * 10**9, None),
    "remote.txt": (None, "r", None, JAN_15 * 10**9),
    "sub/": ("", "", JAN_15 * 10**9, JAN_15 * 10**9),
    "sub/x.txt": ("x", "x", JAN_15 * 10**9, JAN_15 * 10**9),
}


def plant(root, entries, side):
    """Makes one side's entries under `root`, then sets their times exactly."""
    for name, values in entries.items():
        if values[side] is None:
            continue
        if name.endswith("/"):
            os.makedirs(os.path.join(root, name), exist_ok=True)
        else:
            write(os.path.join(root, name), values[side])
    for name, values in entries.items():
        if values[side] is not None:
            os.utime(os.path.join(root, name), ns=(values[side + 2],) * 2)


def file_id(names):
    """A file's identifier: the encoded form of its whole path below the account's root."""
    return base64.urlsafe_b64encode("/".join(names).encode()).decode()


class DiffModeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = cls.enterClassContext(LocalService())
        cls.local = class_scratch(cls, "kumulo-diff-")
        plant(os.path.join(cls.local, "kinds"), EVERY_KIND, 0)
        plant(os.path.join(cls.service.root, VAULT, "kinds"), EVERY_KIND, 1)
        # As root no permission stops a read: a link to the program's own memory image is a
        # regular file of size 0 that opens, but whose first page cannot be read.
        faults = os.path.join(cls.local, "faults")
        write(os.path.join(faults, "a.txt"), "a")
        write(os.path.join(faults, "b.txt"), "b")
        os.symlink("/proc/self/mem", os.path.join(faults, "mem"))
        for name, content in [("a.txt", "a"), ("b.txt", "b"), ("mem", "")]:
            write(os.path.join(cls.service.root, VAULT, "faults", name), content)
        cls.runner = SignedInRun(cls, cls.service)

    def diff(self, local, remote, *switches):
        return self.runner.run("diff", os.path.join(self.local, local), remote, *switches)

    def test_every_kind_of_line(self):
        summary = "left  only:1\nright only:1\nall:8\n"
        cases = [
            ([], summary + "same:4\ndiff:2\n( R)remote.txt\n(<>)size.txt\n(<>)time.txt\n"
                           "(==)content.txt\n(==)same.txt\n(==)sub\\\n(==)sub\\x.txt\n"
                           "(L )local.txt\n"),
            (["/hash", "sha256"],
             summary + "same:3\ndiff:3\n( R)remote.txt\n(<>)content.txt\n(<>)size.txt\n"
                       "(<>)time.txt\n(==)same.txt\n(==)sub\\\n(==)sub\\x.txt\n(L )local.txt\n"),
        ]
        for switches, out in cases:
            with self.subTest(switches=switches):
                code, stdout, stderr = self.diff("kinds/", "/kinds/", "/r", *switches)
                self.assertEqual((code, stdout), (10, out), stderr)
        self.assertIn(" local hash check:content.txt\n", stderr)
        self.assertIn(" remote hash check:content.txt\ndownload...\n", stderr)
        self.assertNotIn("hash check:size.txt", stderr)

    def test_an_incomplete_comparison_ends_with_exit_code_2(self):
        download_b = {"match": {"path_prefix": f"/v1/files/{file_id([VAULT, 'faults', 'b.txt'])}"},
                      "wrong_range_length": -1}
        mem = os.path.join(self.local, "faults", "mem").replace("/", "\\")
        cannot_read = f"cannot read {mem}: Input/output error\n"
        cannot_hash = "cannot hash \\faults\\b.txt\n"
        summary = "left  only:0\nright only:0\n"
        cases = [
            ("a download that fails three times", "faults/*.txt", "/faults/*.txt", [download_b],
             summary + "all:2\nsame:1\ndiff:1\n(<>)b.txt\n(==)a.txt\n", [cannot_hash]),
            ("a local file that cannot be read", "faults/m*", "/faults/m*", [],
             summary + "all:1\ndiff:1\n(<>)mem\n", [cannot_read]),
            ("both at once", "faults/", "/faults/", [download_b],
             summary + "all:3\nsame:1\ndiff:2\n(<>)b.txt\n(<>)mem\n(==)a.txt\n",
             [cannot_read, cannot_hash]),
            ("a remote folder that does not exist", "faults/", "/nope/", [], "",
             ["remote folder not found: \\nope\\\n"]),
        ]
        for what, local, remote, faults, out, reasons in cases:
            with self.subTest(what):
                self.service.set_faults(faults)
                try:
                    code, stdout, stderr = self.diff(local, remote, "/ignoretime", "/hash", "md5")
                finally:
                    self.service.set_faults([])
                self.assertEqual((code, stdout), (2, out), stderr)
                for reason in reasons:
                    self.assertIn(reason, stderr)
                downloads_failed = 3 if cannot_hash in reasons else 0
                self.assertEqual(stderr.count("\ndownload failed. \n"), downloads_failed)


if __name__ == "__main__":
    unittest.main()
