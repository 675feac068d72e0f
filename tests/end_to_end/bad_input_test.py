"""End-to-end tests of bad input through the built program: arguments that are not UTF-8, names
that hold line ends, backslashes or slashes, listings of extreme size and depth. Each run is
bounded in time; a run that ends by a signal fails its test."""
import base64
import json
import os
import unittest

from local_service import LocalService, SignedInRun, class_scratch, write

VAULT = "Kumulo Vault Store"
# Under the sanitizers the program takes several times the memory and time; the extreme listings
# shrink tenfold there, which still takes every path of the normal run.
EXTREME_SCALE = 10 if os.environ.get("KUMULO_SANITIZE") else 1
JAN_15 = 1389744000  # 2014-01-15 00:00 UTC


def encoded(*names):
    """The encoded path of an item of the account, from its names below the root."""
    return "".join("/" + base64.urlsafe_b64encode(name.encode()).decode() for name in names)


def served_listing(service, folder, entries):
    """Makes the service answer every listing of the Vault Store's `folder` (which must exist,
    so that its name is known) with `entries`, written as JSON text: each a (name, path below the
    folder's encoded path, whether it is a file)."""
    base = encoded(VAULT, folder)
    items = ", ".join(
        f'{{"name": {json.dumps(name)}, "path": "{base}{path}"'
        + (f', "id": "i", "size": 1' if is_file else "") + f', "mtime": {JAN_15 * 1000}}}'
        for name, path, is_file in entries)
    body = ('{"result": {"items": [' + items + "]}}").encode()
    reply = f"HTTP/1.1 200 OK\r\nContent-Length: {len(body)}\r\n\r\n" + body.decode()
    service.set_faults([{"match": {"path_prefix": "/v1/folders" + base}, "raw_reply": reply}])


class BadInputTest(unittest.TestCase):
    """Runs against one account; each test that serves a hand-made listing clears it after."""

    @classmethod
    def setUpClass(cls):
        cls.service = cls.enterClassContext(LocalService())
        cls.runner = SignedInRun(cls, cls.service)
        cls.local = class_scratch(cls, "kumulo-bad-")

    def tearDown(self):
        self.service.set_faults([])

    def run_program(self, *args):
        code, out, err = self.runner.run(*args)
        self.assertGreaterEqual(code, 0, f"ended by signal {-code}: {err[-2000:]}")
        return code, out, err


def mirror(remote_root, local_root, names):
    """Makes each file of `names` on both sides with the same content, and gives every file and
    folder of both trees the same time."""
    for name in names:
        for root in (remote_root, local_root):
            write(os.path.join(root, name), "content of " + name)
    for root in (remote_root, local_root):
        for path, folders, files in os.walk(root):
            for name in folders + files + [""]:
                os.utime(os.path.join(path, name), (JAN_15, JAN_15))


# Names that hold line ends, a backslash and a replacement character, as disk names may; sorted.
ODD_NAMES = ["a\ufffd", "cr\r", "d\nir\\", "d\nir\\in", "l\nf", "u\u2028v", "x\\y"]


class NamesTest(BadInputTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        vault = os.path.join(cls.service.root, VAULT)
        files = [name.replace("\\", "/") for name in ODD_NAMES if not name.endswith("\\")]
        files[-1] = "x\\y"
        mirror(os.path.join(vault, "odd"), os.path.join(cls.local, "odd"), files)
        # The file "x\y" beside the folder x that holds y: two entries of one name a side.
        mirror(os.path.join(vault, "twins"), os.path.join(cls.local, "twins"), ["x\\y", "x/y"])
        os.makedirs(os.path.join(vault, "slash"))
        os.makedirs(os.path.join(vault, "apart"))
        # A local base that is not UTF-8.
        os.rename(os.path.join(cls.local, "odd"), os.path.join(os.fsencode(cls.local), b"odd\xff"))

    def test_names_with_line_ends_and_backslashes_are_listed_and_paired_as_they_are(self):
        code, out, err = self.run_program("list", "/odd/", "/r")
        self.assertEqual((code, out), (0, "".join(name + "\n" for name in ODD_NAMES)), err)
        report = "left  only:0\nright only:0\nall:7\nsame:7\n" + "".join(
            "(==)" + name + "\n" for name in ODD_NAMES)
        code, out, err = self.run_program("diff", os.fsencode(self.local) + b"/odd\xff/", "/odd/",
                                          "/r", "/hash", "md5")
        self.assertEqual((code, out), (0, report), err)
        self.assertEqual(err.count("\ndone.\n"), 12)

    def test_a_name_that_stands_for_two_entries_of_a_side_is_never_called_the_same(self):
        code, out, err = self.run_program("list", "/twins/", "/r")
        self.assertEqual((code, out), (0, "x\\\nx\\y\nx\\y\n"), err)
        code, out, err = self.run_program("diff", os.path.join(self.local, "twins/"), "/twins/",
                                          "/r", "/hash", "md5")
        self.assertEqual((code, out), (2, "left  only:0\nright only:0\nall:2\nsame:1\ndiff:1\n"
                                          "(<>)x\\y\n(==)x\\\n"), err)
        self.assertIn("cannot compare x\\y: more than one local entry has this name\n", err)

    def test_arguments_that_are_not_utf8_name_nothing_else(self):
        local = os.path.join(self.local, "twins/")
        cases = [
            (["list", b"/odd/a\xff"], 0, "", "remote match 0\n"),
            (["list", b"/\xff/"], 2, "", "remote folder not found: \\\ufffd\\\n"),
            # A value that does not read ends the run, naming it as it can be shown.
            (["list", b"/twins/", b"/hash", b"\xff", b"/size", b"\xff", b"/date", b"\xff"], 1,
             "", "invalid value for /hash: \ufffd (known: md5, sha1, sha256, sha384, sha512,"
                 " ripemd160)\n"),
            (["list", b"/twins/", b"/size", b"\xff-"], 1, "", "invalid value for /size: \ufffd-"),
            (["list", b"/twins/", b"/date", b"\xff-"], 1, "", "invalid value for /date: \ufffd-"),
            (["list", b"\xff", b"/regex", b"/remotebase", b"/odd/"], 0, "", "remote match 0\n"),
            (["diff", local, b"/twins\xff/"], 2, "", "remote folder not found: \\twins\ufffd\\\n"),
            # A base without a separator is a prefix of the names in the working directory.
            (["diff", local, b"/twins/", b"/localbase", b"\xff"], 11,
             "left  only:0\nright only:2\nall:2\n( R)x\\\n( R)x\\y\n", "local match 0\n"),
        ]
        for args, exit_code, stdout, reason in cases:
            with self.subTest(args=args):
                code, out, err = self.run_program(*args)
                self.assertEqual((code, out), (exit_code, stdout), err)
                self.assertIn(reason, err)

    def test_a_remote_name_holding_a_slash_is_one_name(self):
        served_listing(self.service, "slash", [("a/b", "/YS9i", True), ("p/q", "/cC9x", False),
                                               ("in", "/cC9x/aW4=", True)])
        code, out, err = self.run_program("list", "/slash/", "/r")
        self.assertEqual((code, out), (0, "a/b\np/q\\\np/q\\in\n"), err)
        # A typed "/" separates names, so the folder p/q cannot be named.
        code, out, err = self.run_program("list", "/slash/p/q/")
        self.assertEqual((code, out), (2, ""), err)
        self.assertIn("remote folder not found: \\slash\\p\\q\\\n", err)
        code, out, err = self.run_program("diff", os.path.join(self.local, "twins/"), "/slash/",
                                          "/r")
        self.assertEqual((code, out), (10, "left  only:2\nright only:3\nall:5\n( R)a/b\n"
                                           "( R)p/q\\\n( R)p/q\\in\n(L )x\\\n(L )x\\y\n"), err)

    def test_names_that_only_look_alike_are_never_paired(self):
        # Remote: a file whose name holds a lone surrogate escape, and the folder q. Local: a file
        # whose name holds the byte E9 (not UTF-8), and an empty file named "q\".
        served_listing(self.service, "apart", [("caf\udce9", "/Y2Fm", True), ("q", "/cQ==", False)])
        local = os.path.join(os.fsencode(self.local), b"apart")
        os.makedirs(local)
        for name, content in ((b"caf\xe9", b"1"), (b"q\\", b"")):
            with open(os.path.join(local, name), "wb") as stream:
                stream.write(content)
            os.utime(os.path.join(local, name), (JAN_15, JAN_15))
        code, out, err = self.run_program("diff", local + b"/", "/apart/", "/r")
        self.assertEqual((code, out), (10, "left  only:2\nright only:2\nall:4\n( R)caf\ufffd\n"
                                           "( R)q\\\n(L )caf\ufffd\n(L )q\\\n"), err)


class LargeListingTest(BadInputTest):
    """Really large: a listing of 1,000,000 entries in one folder and one of folders nested
    10,000 deep, each a hand-made reply of about 100 MB (a tree that deep has no path on disk).
    Each run takes seconds and more than a gigabyte of memory."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        for folder in ["million", "deep"]:
            os.makedirs(os.path.join(cls.service.root, VAULT, folder))
        cls.empty = os.path.join(cls.local, "empty/")
        os.makedirs(cls.empty)

    def test_a_million_entries_in_one_folder(self):
        count = 1_000_000 // EXTREME_SCALE
        names = [f"{i:07d}" for i in range(count)]
        served_listing(self.service, "million", ((name, "/" + name, True)
                                                 for name in reversed(names)))
        code, out, err = self.run_program("list", "/million/")
        self.assertEqual((code, out), (0, "".join(name + "\n" for name in names)), err[-2000:])
        code, out, err = self.run_program("diff", self.empty, "/million/")
        self.assertEqual(code, 11, err[-2000:])
        self.assertEqual(out, f"left  only:0\nright only:{count}\nall:{count}\n" +
                         "".join("( R)" + name + "\n" for name in names))

    def test_folders_nested_ten_thousand_deep(self):
        depth = 10_000 // EXTREME_SCALE
        served_listing(self.service, "deep", [("a", "/a" * level, False)
                                              for level in range(1, depth + 1)] +
                       [("f", "/a" * depth + "/f", True)])
        code, out, err = self.run_program("list", "/deep/", "/r")
        self.assertEqual(code, 0, err[-2000:])
        self.assertEqual(out, "".join("a\\" * level + "\n" for level in range(1, depth + 1)) +
                         "a\\" * depth + "f\n")
        code, out, err = self.run_program("diff", self.empty, "/deep/", "/r", "/d")
        self.assertEqual((code, out), (11, "left  only:0\nright only:1\nall:1\n( R)f\n"), err)


if __name__ == "__main__":
    unittest.main()
