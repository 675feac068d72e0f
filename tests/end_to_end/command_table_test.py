"""End-to-end tests of the command lines a Linux user reaches for, as a table with their output and
exit codes: help and version, values that do not read, a comparison by content alone, the note on
a directory target, /quiet, /json and /sum. The JSON output is read with python's json module, the
sum lines are checked with sha256sum -c and md5sum -c, and no progress redraw reaches a standard
error that is a pipe."""
import json
import os
import subprocess
import unittest

from local_service import PROGRAM, LocalService, SignedInRun, class_scratch

VAULT = "Kumulo Vault Store"
JAN_15 = 1389744000  # 2014-01-15 00:00 UTC
HASH_LIST = "(known: md5, sha1, sha256, sha384, sha512, ripemd160)"
SIZE_GRAMMAR = ("(accepted: MIN-MAX with byte counts such as 200, 1.5K or 10M; either side may be"
                " left out)")
DATE_GRAMMAR = ("(accepted: START-END with local date-times such as 2012/12/31 or"
                " 1980/01/01.12:00 that exist; either side may be left out)")

# Names that break lines, look like switches or folders, or are no UTF-8, on both sides; names
# with a backslash or bytes that are not UTF-8 only locally, since the remote side reads a
# backslash as a separator and the service's names are text.
BOTH = {"a.txt": "hello\n", "new\nline": "n", "cr\rname": "c", " lead space": "s", "-dash": "d",
        "*star": "*", "\u00e9t\u00e9.txt": "e", "sub/x.txt": "x", "content.txt": "abc"}
LOCAL_ONLY = {"back\\slash": b"b", b"bad\xff": b"f"}


def plant(root, files):
    for name, content in files.items():
        path = os.path.join(os.fsencode(root), os.fsencode(name))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as stream:
            stream.write(content if isinstance(content, bytes) else content.encode())
    for folder, folders, names in os.walk(os.fsencode(root)):
        for name in folders + names + [b""]:
            os.utime(os.path.join(folder, name), (JAN_15, JAN_15))


class CommandTableTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = cls.enterClassContext(LocalService())
        cls.local = class_scratch(cls, "kumulo-table-")
        cls.docs = os.path.join(cls.local, "docs")
        plant(cls.docs, {**BOTH, **LOCAL_ONLY})
        remote = dict(BOTH, **{"content.txt": "abd"})  # the same size and time, not the content
        plant(os.path.join(cls.service.root, VAULT, "docs"), remote)
        cls.runner = SignedInRun(cls, cls.service)

    def test_command_lines(self):
        docs = self.docs + "/"
        usage = "KumuloDiff version 1.0.0.6\n\nKumuloDiff diff [localtarget] [remotetarget]\n"
        note = " is a directory; end it with / to list what it holds\n"
        # (arguments, exit code, standard output or a test of it, standard error)
        cases = [
            (["--help"], 0, lambda out: out.startswith("NAME\n  kumulodiff - "), ""),
            (["-h"], 0, lambda out: "\nEXIT STATUS\n" in out, ""),
            (["help"], 0, lambda out: "\n  /json\n" in out, ""),
            (["--version"], 0, "kumulodiff 1.0.0.6\n", ""),
            (["local", docs, "/hash", "sha3"], 1, "",
             "invalid value for /hash: sha3 " + HASH_LIST + "\n"),
            (["local", docs, "/hash", "SHA-256"], 1, "",
             "invalid value for /hash: SHA-256 " + HASH_LIST + "\n"),
            (["local", docs, "/size", "ten"], 1, "",
             "invalid value for /size: ten " + SIZE_GRAMMAR + "\n"),
            (["local", docs, "/size", "200"], 1, "",
             "invalid value for /size: 200 " + SIZE_GRAMMAR + "\n"),
            (["local", docs, "/date", "yesterday-"], 1, "",
             "invalid value for /date: yesterday- " + DATE_GRAMMAR + "\n"),
            (["local", docs, "/date", "2010/13/01-"], 1, "",
             "invalid value for /date: 2010/13/01- " + DATE_GRAMMAR + "\n"),
            (["local", docs, "/maxthread", "abc"], 1, "",
             "invalid value for /maxthread: abc (accepted: a count such as 4 or 20)\n"),
            (["diff", "a", "b", "/hahs", "md5"], 1, lambda out: out.startswith(usage),
             "illegal argument: /hahs\n"),
            (["local", docs, "/sum", "-q"], 1, "",
             "/sum needs /hash with exactly one digest name\n"),
            (["diff", docs, "/docs/", "/r", "/ignoresize", "/ignoretime", "/hash", "md5", "-q"],
             10,
             "left  only:2\nright only:0\nall:12\nsame:9\ndiff:1\n(<>)content.txt\n"
             "(==) lead space\n(==)*star\n(==)-dash\n(==)a.txt\n(==)cr\rname\n(==)new\nline\n"
             "(==)sub\\\n(==)sub\\x.txt\n(==)\u00e9t\u00e9.txt\n(L )back\\slash\n(L )bad\ufffd\n",
             ""),
            (["diff", docs, "/docs/", "/r", "/ignoresize", "/ignoretime", "-q"], 10,
             lambda out: "(++)content.txt\n" in out and "same:" not in out, ""),
            (["local", self.docs, "-q"], 0, "", "note: " + self.docs + note),
            (["list", "/docs", "-q"], 0, "docs\\\n", "note: /docs" + note),
            (["list", "/docs/sub/", "/hash", "md5", "-q"], 0,
             "x.txt\nMD5:9dd4e461268c8034f5c8564e155c67a6\n\n", ""),
            (["list", "/docs/sub/", "/json", "/quiet"], 0,
             '{"path":"x.txt","name":"x.txt","type":"file","size":1,'
             '"mtime":"2014-01-15T00:00:00.000Z"}\n', ""),
            (["list", "/docs/sub/", "/hash", "md5", "/sum", "-q"], 0,
             "9dd4e461268c8034f5c8564e155c67a6  x.txt\n", ""),
        ]
        for args, code, out, err in cases:
            with self.subTest(args=args):
                seen = len(self.service.requests())
                result = self.runner.run(*args)
                self.assertEqual((result[0], result[2]), (code, err), result[1])
                if callable(out):
                    self.assertTrue(out(result[1]), result[1])
                else:
                    self.assertEqual(result[1], out)
                if code == 1 or args[0] in ("--help", "-h", "help", "--version"):
                    # The run ends before it signs in: the service hears nothing.
                    self.assertEqual(len(self.service.requests()), seen)

    def json_lines(self, *args, exit_code=0):
        code, out, err = self.runner.run(*args, "/json", "-q")
        self.assertEqual((code, err), (exit_code, ""))
        self.assertTrue(out.endswith("\n"))
        # One object a line, and every line one object; names that are no UTF-8 come back as
        # Python's surrogate escapes, which os.fsencode turns into the bytes on disk.
        return [json.loads(line) for line in out.split("\n")[:-1]]

    def test_json_of_every_mode_parses_line_by_line_and_keeps_names(self):
        local = self.json_lines("local", self.docs + "/", "/r", "/hash", "md5,sha1")
        disk = set()
        for folder, folders, files in os.walk(os.fsencode(self.docs)):
            for name in folders + files:
                disk.add(os.path.relpath(os.path.join(folder, name), os.fsencode(self.docs)))
        self.assertEqual({os.fsencode(item["path"]) for item in local}, disk)
        for item in local:
            path = os.path.join(os.fsencode(self.docs), os.fsencode(item["path"]))
            self.assertEqual(item["mtime"], "2014-01-15T00:00:00.000Z")
            if item["type"] == "file":
                with open(path, "rb") as stream:
                    content = stream.read()
                self.assertEqual(item["size"], len(content))
                md5 = subprocess.run(["md5sum"], input=content, capture_output=True,
                                     check=True).stdout.split()[0].decode()
                self.assertEqual(item["md5"], md5, item)
                self.assertEqual(len(item["sha1"]), 40)
        remote = self.json_lines("list", "/docs/", "/r")
        self.assertEqual({item["path"] for item in remote}, set(BOTH) | {"sub"})
        diff = self.json_lines("diff", self.docs + "/", "/docs/", "/r", "/hash", "md5",
                               exit_code=10)
        by_path = {item.get("path"): item for item in diff[:-1]}
        self.assertEqual(by_path["content.txt"]["status"], "different")
        self.assertEqual(by_path["content.txt"]["reasons"], ["md5"])
        self.assertNotEqual(by_path["content.txt"]["local"]["md5"],
                            by_path["content.txt"]["remote"]["md5"])
        self.assertEqual(by_path["new\nline"]["status"], "same")
        self.assertEqual(by_path["bad\udcff"]["status"], "local-only")
        self.assertEqual(by_path["back\\slash"]["status"], "local-only")
        self.assertEqual(diff[-1], {"summary": {"all": 12, "same": 9, "different": 1,
                                                "local-only": 2, "remote-only": 0,
                                                "not-compared": 0, "failed": 0},
                                    "exit_code": 10})

    def test_sum_lines_are_checked_by_the_sum_tools(self):
        for mode, target, tool in [("local", self.docs + "/", "sha256sum"),
                                   ("local", self.docs + "/", "md5sum"),
                                   ("list", "/docs/", "md5sum"), ("list", "/docs/", "sha256sum")]:
            with self.subTest(mode=mode, tool=tool):
                # The lines hold a local name's bytes as they are: read as bytes.
                result = subprocess.run([PROGRAM, mode, target, "/r", "/hash", tool[:-3], "/sum",
                                         "-q"], capture_output=True, cwd=self.runner.cwd,
                                        env=self.runner.environment, timeout=300)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                expected = len(BOTH) + (len(LOCAL_ONLY) if mode == "local" else 0)
                self.assertEqual(result.stdout.count(b"\n"), expected, result.stdout)
                sums = os.path.join(self.local, "SUMS")
                with open(sums, "wb") as stream:
                    stream.write(result.stdout)
                # A remote listing's sums check the local copy, where content.txt differs.
                check = subprocess.run([tool, "-c", sums], cwd=self.docs, capture_output=True)
                failed = check.stdout.count(b": FAILED\n")
                self.assertEqual(failed, 0 if mode == "local" else 1, check.stdout)
                self.assertEqual(check.stdout.count(b": OK\n"), expected - failed)

    def test_no_progress_redraw_reaches_a_pipe(self):
        for args in [["local", self.docs + "/", "/r", "/hash", "md5"],
                     ["list", "/docs/", "/r", "/hash", "md5"],
                     ["diff", self.docs + "/", "/docs/", "/r", "/hash", "md5"]]:
            with self.subTest(args=args):
                _, _, err = self.runner.run(*args)
                self.assertNotIn("\r", err.replace("cr\rname", ""))
                self.assertIn("\ndone.\n", err)
                self.assertIn(" hash check:", err)


if __name__ == "__main__":
    unittest.main()
