"""End-to-end tests of the list mode: the built program lists remote trees of the local service
with every switch that shapes the listing, on names beyond ASCII, and on a large tree."""
import os
import pty
import re
import select
import signal
import subprocess
import termios
import time
import unittest

from local_service import LocalService, SignedInRun, write

VAULT = "Kumulo Vault Store"
JAN_15 = 1389744000  # 2014-01-15 00:00 UTC
DOCS = {"a.txt": "hello\n", "B.txt": "B\n", "sub/x.txt": "x", "Café/写真.jpg": "img",
        "😀 smile.txt": "smile"}
MANY = 50  # small files in the folder "many", hashed at the same time


def read_terminal(terminal):
    """What the program side of the pseudo-terminal has written and is there to read."""
    shown = b""
    while select.select([terminal], [], [], 0.5)[0]:
        shown += os.read(terminal, 65536)
    return shown.decode()


class ListModeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.service = cls.enterClassContext(LocalService())
        root = cls.service.root
        for name, content in DOCS.items():
            write(os.path.join(root, VAULT, "docs", name), content, JAN_15)
        os.utime(os.path.join(root, VAULT, "docs", "B.txt"), (JAN_15 + 86400,) * 2)
        for index in range(MANY):
            write(os.path.join(root, VAULT, "many", f"f{index:02d}.bin"), "x" * (100 * index + 1))
        write(os.path.join(root, "Photos", "2014", "p.jpg"), "jpeg")
        write(os.path.join(root, "Archive", "old.txt"), "old")
        write(os.path.join(root, ".mounts.json"),
              '{"Photos": "%%%HOME%%%/Kumulo/Photos", "Archive": "/mnt/elsewhere"}')
        cls.runner = SignedInRun(cls, cls.service)

    def test_listings(self):
        docs_tree = "B.txt\nCafé\\\nCafé\\写真.jpg\na.txt\nsub\\\nsub\\x.txt\n😀 smile.txt\n"
        cases = [
            (["/"], "Photos\\\ndocs\\\nmany\\\n"),
            (["//"], "Archive\\\nKumulo Vault Store\\\nPhotos\\\n"),
            (["//Archive/"], "old.txt\n"),
            (["/Photos/2014/"], "p.jpg\n"),
            (["/docs/"], "B.txt\nCafé\\\na.txt\nsub\\\n😀 smile.txt\n"),
            (["/docs/", "/r"], docs_tree),
            (["docs/", "-r"], docs_tree),
            (["/docs/", "/r", "/d"], "\n\nB.txt\na.txt\nx.txt\n写真.jpg\n😀 smile.txt\n"),
            (["/docs/*/*.jpg"], "Café\\写真.jpg\n"),
            (["\\docs\\.*\\.txt", "/regular"], "B.txt\na.txt\nsub\\x.txt\n😀 smile.txt\n"),
            (["x\\.txt$", "/regular", "/remotebase", "/docs/", "/r"], "sub\\x.txt\n"),
            (["*.txt", "/remotebase", "/docs/"], "B.txt\na.txt\n😀 smile.txt\n"),
            (["/docs/", "/r", "/size", "2-5"], "B.txt\nCafé\\写真.jpg\n😀 smile.txt\n"),
            (["/docs/", "/r", "/date", "20140115-20140115"],
             "Café\\写真.jpg\na.txt\nsub\\x.txt\n😀 smile.txt\n"),
        ]
        for args, out in cases:
            with self.subTest(args=args):
                code, stdout, stderr = self.runner.run("list", *args)
                self.assertEqual((code, stdout), (0, out), stderr)
                count = len(out.splitlines())
                self.assertTrue(stderr.endswith(f"remote match {count}\n"), stderr)

    def digest_lines(self, listing, tools):
        """The listing's lines, each file's followed by the digests that `tools` compute from
        the stored file, sorted as the program sorts them."""
        lines = []
        for name in listing.splitlines():
            if not name.endswith("\\"):
                path = os.path.join(self.service.root, VAULT, "docs", name.replace("\\", "/"))
                for label, tool in tools:
                    digest = subprocess.run([tool, path], capture_output=True, text=True,
                                            check=True).stdout.split()[0]
                    name += f"\n{label}:{digest}"
                name += "\n"
            lines.append(name)
        return "".join(line + "\n" for line in sorted(lines))

    def test_digests_are_those_of_the_stored_files(self):
        _, listing, _ = self.runner.run("list", "/docs/", "/r")
        code, out, err = self.runner.run("list", "/docs/", "/r", "/hash", "sha256,md5")
        self.assertEqual(code, 0, err)
        self.assertEqual(out, self.digest_lines(listing, [("MD5", "md5sum"),
                                                          ("SHA256", "sha256sum")]))
        self.assertIn("1/7 hash check:B.txt\ndownload...\n", err)
        self.assertEqual(err.count("\ndone.\n"), 5)

    def test_files_that_cannot_be_downloaded_keep_their_lines_without_digests(self):
        _, listing, _ = self.runner.run("list", "/docs/", "/r")
        self.service.set_faults([{"match": {"path_prefix": "/v1/files/"},
                                  "wrong_range_length": -1}])
        try:
            code, out, err = self.runner.run("list", "/docs/", "/r", "/hash", "md5")
        finally:
            self.service.set_faults([])
        self.assertEqual((code, out), (2, listing), err)
        self.assertEqual(err.count("\ndownload failed. \n"), 15)
        self.assertIn("cannot hash \\docs\\sub\\x.txt\n", err)
        self.assertEqual(err.count("cannot hash "), 5)

    def test_files_hashed_at_once_share_the_budget_of_connections(self):
        before = len(self.service.requests())
        code, out, err = self.runner.run("list", "/many/", "/hash", "md5", "/maxthread", "3")
        self.assertEqual(code, 0, err)
        self.assertEqual(out.count("\nMD5:"), MANY)
        connections = self.service.connections_since(before, "/v1/files/")
        self.assertLessEqual(len(connections), 3)
        self.assertGreater(len(connections), 1, "the files were fetched one after the other")

    def test_progress_line_on_a_terminal_counts_the_whole_run_and_goes_at_its_end(self):
        """Standard error on a terminal: besides the lines that a pipe gets, one progress line,
        drawn over itself, that counts the files and bytes of the whole run, erased before each
        line and drawn again below it, and gone when the report comes."""
        _, _, piped = self.runner.run("list", "/many/", "/hash", "md5")
        terminal, program_side = pty.openpty()
        try:
            run = self.runner.start("list", "/many/", "/hash", "md5", stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=program_side)
            self.assertEqual(run.wait(timeout=60), 0)
            shown = read_terminal(terminal)
        finally:
            os.close(terminal)
            os.close(program_side)
        draws = re.findall(r"\r([^\r\n]*)\x1b\[K", shown)
        figures = [draw for draw in draws if draw]
        self.assertTrue(figures, shown)
        total = sum(100 * index + 1 for index in range(MANY))
        for draw in figures:
            self.assertRegex(draw, rf"^\d+/{MANY} files  \S+ \S+/{total / 1024:.1f} KiB  ")
        self.assertEqual(draws[-1], "", "the last progress line is erased")
        self.assertEqual(re.sub(r"\r[^\r\n]*\x1b\[K", "", shown).replace("\r\n", "\n"), piped)

    def test_ctrl_c_ends_a_run_with_many_files_in_flight_at_once(self):
        """On a terminal, with every download of the folder "many" held back by the service: the
        interrupt ends the run within a second, as the interrupt does, erases the progress line
        and leaves the terminal's settings as they were."""
        self.service.set_faults([{"match": {"path_prefix": "/v1/files/"}, "stall_seconds": 20}])
        terminal, program_side = pty.openpty()
        try:
            settings = termios.tcgetattr(program_side)
            run = self.runner.start("list", "/many/", "/hash", "md5", stdin=program_side,
                                    stdout=subprocess.DEVNULL, stderr=program_side)
            seen = b""
            while b"download...\r\n\r0/50 files" not in seen:  # the first file is awaited
                seen += os.read(terminal, 4096)
            interrupted = time.monotonic()
            run.send_signal(signal.SIGINT)
            code = run.wait(timeout=10)
            self.assertLess(time.monotonic() - interrupted, 1.0)
            self.assertEqual(code, -signal.SIGINT)  # a shell reports 130
            self.assertEqual(termios.tcgetattr(program_side), settings)
            self.assertTrue((seen.decode() + read_terminal(terminal)).endswith("\x1b[K\r\x1b[K"))
        finally:
            os.close(terminal)
            os.close(program_side)
            self.service.set_faults([])

    def test_verbose_lines_follow_each_name(self):
        code, out, err = self.runner.run("list", "/docs/a.txt", "/v")
        self.assertEqual(code, 0, err)
        self.assertRegex(out, r"\Aa\.txt\nSize: 6 \(6\.00Byte\)\nmTime: 2014/01/15_00:00:00\.000\n"
                              r"cTime: \d{4}/\d\d/\d\d_\d\d:\d\d:\d\d\.\d{3}\n"
                              r"bTime: 2014/01/15_00:00:00\.000\n\n\Z")

    def test_a_search_that_cannot_be_made_lists_nothing(self):
        # Only the folders on the way to the base are listed: the root and one more.
        cases = [
            (["/nope/"], 2, "remote folder not found: \\nope\\\n", 2),
            (["//Archive/nope/", "/r"], 2, "remote folder not found: \\\\Archive\\nope\\\n", 2),
            (["(", "/regular"], 1, "invalid regular expression: (: ", 0),
        ]
        for args, exit_code, reason, listed in cases:
            with self.subTest(args=args):
                seen = len(self.service.requests())
                code, out, err = self.runner.run("list", *args)
                self.assertEqual((code, out), (exit_code, ""), err)
                self.assertIn(reason, err)
                self.assertNotIn("remote match", err)
                listings = [t for _, t in self.service.requests()[seen:]
                            if t.startswith("/v1/folders")]
                self.assertEqual(len(listings), listed)


class LargeTreeTest(unittest.TestCase):
    """100,000 files in 100 folders, listed with one deep request."""

    @classmethod
    def setUpClass(cls):
        cls.service = cls.enterClassContext(LocalService())
        big = os.path.join(cls.service.root, VAULT, "big")
        for folder in range(100):
            os.makedirs(os.path.join(big, f"d{folder:02d}"))
            for file in range(1000):
                open(os.path.join(big, f"d{folder:02d}", f"f{file:03d}é"), "w").close()
        cls.runner = SignedInRun(cls, cls.service)

    def test_every_entry_is_listed_in_order(self):
        seen = len(self.service.requests())
        code, out, err = self.runner.run("list", "/big/", "/r")
        self.assertEqual(code, 0, err)
        lines = out.splitlines()
        self.assertEqual(len(lines), 100100)
        self.assertEqual(lines, sorted(lines))
        self.assertEqual(lines[:2], ["d00\\", "d00\\f000é"])
        self.assertEqual(lines[-1], "d99\\f999é")
        deep = [t for _, t in self.service.requests()[seen:] if "depth=0" in t]
        self.assertEqual(len(deep), 1)


if __name__ == "__main__":
    unittest.main()
