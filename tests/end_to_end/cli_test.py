"""End-to-end tests of KumuloDiff's command line: the program's test build run with argument
lists, connecting to a port where nothing answers."""
import os
import subprocess
import unittest

from closed_port import closed_port

PROGRAM = os.environ.get("KUMULODIFF", "kumulodiff")
VERSION_LINE = "KumuloDiff version 1.0.0.6\n\n"
CONNECT_FAILURE = "cannot connect to localhost:"


ENVIRONMENT = {}  # of every run, from setUpModule on


def setUpModule():
    port = unittest.enterModuleContext(closed_port())
    ENVIRONMENT.update(os.environ, TZ="UTC0", KUMULODIFF_TEST_PORT=str(port))


def run(*args):
    result = subprocess.run([PROGRAM, *args], capture_output=True, stdin=subprocess.DEVNULL,
                            env=ENVIRONMENT)
    return result.returncode, result.stdout.decode("utf-8"), result.stderr.decode("utf-8")


def run_past_command_line(test, *args):
    """Runs a complete command line: the run goes on to connect, to the closed port, which ends it
    with status 2. Returns (stdout, the echoes)."""
    code, out, err = run(*args)
    test.assertEqual(code, 2, err)
    test.assertIn(CONNECT_FAILURE, err)
    return out, err[:err.index(CONNECT_FAILURE)]


class UsageTest(unittest.TestCase):
    def test_no_mode_word_prints_the_short_usage(self):
        for args in [(), ("copy",), ("",)]:
            with self.subTest(args=args):
                code, out, err = run(*args)
                self.assertEqual(code, 1)
                self.assertEqual(out, VERSION_LINE + "KumuloDiff [ list | local | diff ]\n\n")
                self.assertEqual(err, "")

    def test_each_mode_has_its_usage(self):
        for mode, first, lines in [("diff", "KumuloDiff diff [localtarget] [remotetarget]", 44),
                                   ("local", "KumuloDiff local [localtarget]", 31),
                                   ("list", "KumuloDiff list [remotetarget]", 32)]:
            with self.subTest(mode=mode):
                code, out, _ = run(mode)
                self.assertEqual(code, 1)
                self.assertTrue(out.startswith(VERSION_LINE + first + "\n\n"))
                self.assertTrue(out.endswith("\t/v : verbose output\n\n"))
                self.assertIn("\t\t     10-100 : bitween 10byte and 100byte\n", out)
                self.assertIn("\t\t       cannot use '-' and ' ' for timefield separator.\n", out)
                self.assertEqual(out.count("\n"), lines)

    def test_help_prints_the_mode_usage_and_succeeds(self):
        for switch in ["/?", "-?", "--help", "/-help", "-?x"]:
            with self.subTest(switch=switch):
                code, out, err = run("local", "x", switch)
                self.assertEqual(code, 0)
                self.assertTrue(out.startswith(VERSION_LINE + "KumuloDiff local [localtarget]\n"))
                self.assertNotIn("local list mode", err)

    def test_a_target_without_a_free_slot_is_illegal(self):
        code, out, err = run("diff", "a", "b", "c")
        self.assertEqual(code, 1)
        self.assertEqual(err, "illegal argument: c\n")
        self.assertTrue(out.startswith(VERSION_LINE + "KumuloDiff diff "))


class EchoTest(unittest.TestCase):
    def test_switches_are_echoed_in_order_then_the_mode(self):
        out, err = run_past_command_line(
            self, "diff", "l", "r", "/r", "/d", "/v", "/ignoretime", "/ignoresize", "/localr",
            "/remoter", "/locald", "/remoted", "/regex", "/localregex", "/remoteregex",
            "/localbase", "lb", "/remotebase", "rb", "/size", "100-10", "/date", "2012-2010",
            "/hash", "md5", "/hash", "sha1", "/maxthread", "2K", "-x")
        self.assertEqual(out, "")
        self.assertEqual(err, "".join([
            " recursion mode\n", " ignore directroy tree\n", " verbose output\n",
            " ignore time difference\n", " ignore size difference\n", " local recursion mode\n",
            " remote recursion mode\n", " ignore local directroy tree\n",
            " ignore remote directroy tree\n", " regular expression mode\n",
            " local regular expression mode\n", " remote regular expression mode\n",
            " localbase : lb\n", " remotebase : rb\n", " size : 10 - 100\n",
            " date : 2010/01/01_00:00:00.000 - 2012/01/01_00:00:00.000\n",
            " hash: MD5 \n", " hash: MD5 SHA1 \n", " download thread max:100\n",
            " diff mode \n", " remote target:r\n", " local target:l\n"]))

    def test_maxthread_values(self):
        for value, echo in [("500", "100"), ("2K", "100"), ("0", "0"), ("3", "3")]:
            with self.subTest(value=value):
                _, err = run_past_command_line(self, "local", "t", "/maxthread", value)
                self.assertEqual(err.splitlines()[0], " download thread max:" + echo)

    def test_values_that_do_not_read_end_the_run_before_it_connects(self):
        for args, line in [
            (["/size", "200"], "invalid value for /size: 200 (accepted: MIN-MAX with byte counts"
                               " such as 200, 1.5K or 10M; either side may be left out)\n"),
            (["/date", "20100101"], "invalid value for /date: 20100101 (accepted: START-END with"
                                    " local date-times such as 2012/12/31 or 1980/01/01.12:00"
                                    " that exist; either side may be left out)\n"),
            (["/hash", "Md5", "/hash", "sha3"],
             " hash: MD5 \ninvalid value for /hash: sha3 (known: md5, sha1, sha256, sha384,"
             " sha512, ripemd160)\n"),
            (["/maxthread", "x"], "invalid value for /maxthread: x (accepted: a count such as 4"
                                  " or 20)\n"),
        ]:
            with self.subTest(args=args):
                self.assertEqual(run("local", "t", *args), (1, "", line))

    def test_targets_and_output_are_utf8(self):
        _, err = run_past_command_line(self, "list", "\u00e9t\u00e9\\\U0001F600", "/remotebase",
                                       "/\u00fc")
        self.assertEqual(err, " remotebase : /\u00fc\n remote list mode \n"
                              " remote target:\u00e9t\u00e9\\\U0001F600\n")


class SlashRuleTest(unittest.TestCase):
    def test_absolute_paths_are_targets_and_switch_names_are_switches(self):
        _, err = run_past_command_line(self, "local", "/data/photos/", "/R", "/regex", "-rfoo")
        self.assertEqual(err, " recursion mode\n regular expression mode\n recursion mode\n"
                              " local list mode \n local target:/data/photos/\n")

    def test_a_slash_word_that_names_no_switch_takes_a_target_slot(self):
        _, err = run_past_command_line(self, "diff", "/home/a", "/rfoo")
        self.assertIn(" remote target:/rfoo\n local target:/home/a\n", err)


if __name__ == "__main__":
    unittest.main()
