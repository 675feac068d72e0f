"""End-to-end tests of a run's start-up: the built program signs in against the local service,
keeps its token in the working directory, and reports a failed start."""
import contextlib
import os
import re
import shutil
import stat
import subprocess
import tempfile
import unittest

from closed_port import closed_port
from local_service import LocalService, browser_answer, build_settings, program_environment

PROGRAM = os.environ.get("KUMULODIFF", "kumulodiff")
GRANT = "/v1/oauth2/access_token?"
PROFILE = "/v1/user/profile?"
LISTING = ("a.txt\nMD5:b1946ac92492d2347c6235b4d2611184\n\nsub\\\nsub\\b.txt\n"
           "MD5:591785b794601e212b260e25925636fd\n\n")


@contextlib.contextmanager
def tls_1_0_server():
    """`openssl s_server` on a free port with the build's own certificate, offering TLS 1.0 only
    and RSA key exchange only (the one TLS 1.0 offer that a client without a floor of its own
    still takes), so that nothing but the protocol is at fault. Yields its port, which it names
    on its "ACCEPT [::]:PORT" line."""
    settings = build_settings()
    server = subprocess.Popen(
        ["openssl", "s_server", "-www", "-tls1", "-cipher", "AES128-SHA:@SECLEVEL=0",
         "-accept", "0", "-cert", settings["server_cert"], "-key", settings["server_key"]],
        stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        for line in server.stdout:
            if line.startswith("ACCEPT"):
                break
        else:
            raise RuntimeError("openssl s_server did not start")
        yield int(line.rsplit(":", 1)[1])
    finally:
        server.kill()
        server.wait()
        server.stdout.close()


class StartUpTest(unittest.TestCase):
    def setUp(self):
        self.cwd = tempfile.mkdtemp(prefix="kumulo-run-")
        self.addCleanup(shutil.rmtree, self.cwd, True)
        self.tree = os.path.join(self.cwd, "docs")
        os.makedirs(os.path.join(self.tree, "sub"))
        for name, text in [("a.txt", "hello\n"), ("sub/b.txt", "world\n")]:
            with open(os.path.join(self.tree, name), "w", encoding="utf-8") as file:
                file.write(text)
        self.token = os.path.join(self.cwd, "token")

    def run_program(self, port, *args, answer=""):
        """Runs the program, connecting to `port`."""
        result = subprocess.run([PROGRAM, *args], input=answer.encode(), capture_output=True,
                                cwd=self.cwd, env=program_environment(port), timeout=60)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def count(self, service, prefix, since=0):
        return sum(target.startswith(prefix) for _, target in service.requests()[since:])

    def test_first_run_signs_in_once_and_the_next_uses_the_saved_token(self):
        with LocalService() as service:
            code, out, err = self.run_program(service.port, "local", self.tree + "/", "/r",
                                              "/hash", "MD5", answer=browser_answer(service))
            self.assertEqual(code, 0, err)
            self.assertEqual(out, LISTING)
            echoes = " recursion mode\n hash: MD5 \n local list mode \n"
            self.assertTrue(err.startswith(echoes), err)
            self.assertLess(err.index(echoes), err.index("/v1/oauth2/authenticate?client_id="))
            self.assertEqual((self.count(service, GRANT), self.count(service, PROFILE)), (1, 0))
            self.assertEqual(stat.S_IMODE(os.stat(self.token).st_mode), 0o600)

            seen = len(service.requests())
            code, out, err = self.run_program(service.port, "local", self.tree + "/", "/r",
                                              "/hash", "MD5")
            self.assertEqual((code, out), (0, LISTING), err)
            self.assertNotIn("/v1/oauth2/authenticate", err)
            self.assertEqual(len(service.requests()[seen:]), 1)
            self.assertEqual(self.count(service, PROFILE, seen), 1)

    def test_whatever_stands_at_token_is_replaced_never_followed_or_waited_on(self):
        victim = os.path.join(self.cwd, "victim")
        plants = {
            "a link to another file": lambda: os.symlink(victim, self.token),
            "a dangling link": lambda: os.symlink(os.path.join(self.cwd, "nowhere"), self.token),
            "a pipe": lambda: os.mkfifo(self.token),
            "garbage": lambda: self.plant_file(os.urandom(4096)),
        }
        with LocalService() as service:
            for what, plant in plants.items():
                with self.subTest(what):
                    with open(victim, "w", encoding="utf-8") as file:
                        file.write("not yours")
                    os.chmod(victim, 0o644)
                    plant()
                    code, _, err = self.run_program(service.port, "local", self.tree + "/",
                                                    answer=browser_answer(service))
                    self.assertEqual(code, 0, err)
                    self.assertIn("/v1/oauth2/authenticate?client_id=", err)
                    info = os.lstat(self.token)
                    self.assertTrue(stat.S_ISREG(info.st_mode))
                    self.assertEqual(stat.S_IMODE(info.st_mode), 0o600)
                    with open(victim, encoding="utf-8") as file:
                        self.assertEqual(file.read(), "not yours")
                    self.assertEqual(stat.S_IMODE(os.stat(victim).st_mode), 0o644)
                    self.assertFalse(os.path.exists(os.path.join(self.cwd, "nowhere")))
                    os.remove(self.token)

    def test_diff_mode_compares_once_the_token_is_checked(self):
        with LocalService() as service:
            self.assertEqual(self.run_program(service.port, "list", "/",
                                              answer=browser_answer(service))[0], 0)
            seen = len(service.requests())
            code, out, err = self.run_program(service.port, "diff", self.tree + "/", "/")
            # The account is empty: both local names are local only.
            self.assertEqual((code, out), (10, "left  only:2\nright only:0\nall:2\n(L )a.txt\n"
                                                "(L )sub\\\n"), err)
            self.assertEqual(self.count(service, PROFILE, seen), 1)
            self.assertTrue(service.requests()[seen][1].startswith(PROFILE))

    def plant_file(self, content):
        with open(self.token, "wb") as file:
            file.write(content)

    def test_a_directory_at_token_stays_and_each_run_signs_in(self):
        os.mkdir(self.token)
        with LocalService() as service:
            for _ in range(2):
                code, out, err = self.run_program(service.port, "local", self.tree + "/", "/r",
                                                  "/hash", "MD5", answer=browser_answer(service))
                self.assertEqual((code, out), (0, LISTING), err)
                self.assertIn("cannot save the access token in token: Is a directory\n", err)
            self.assertEqual(self.count(service, GRANT), 2)
        self.assertTrue(os.path.isdir(self.token))
        self.assertEqual(sorted(os.listdir(self.cwd)), ["docs", "token"])

    def test_cancelled_or_failed_sign_in_ends_the_run(self):
        with LocalService() as service:
            for answer in ["", "\n", "not-a-code\n"]:
                with self.subTest(answer=answer):
                    code, out, err = self.run_program(service.port, "local", self.tree + "/",
                                                      answer=answer)
                    self.assertEqual(code, 255)
                    self.assertTrue(err.endswith("KumuloAPI initialize error\n"), err)
                    expected = "Grant access_token failed\n" if answer.strip() else ""
                    self.assertEqual(out, expected)
                    self.assertFalse(os.path.exists(self.token))
            self.assertEqual(self.count(service, PROFILE), 0)

    def test_service_down_ends_the_run_at_the_connection(self):
        with closed_port() as port:
            code, out, err = self.run_program(port, "local", self.tree + "/")
        self.assertEqual((code, out), (2, ""))
        self.assertRegex(err, "^ local list mode \n local target:" + re.escape(self.tree) +
                         "/\ncannot connect to localhost:[0-9]+: Connection refused\n$")
        self.assertFalse(os.path.exists(self.token))

    def test_local_run_that_cannot_read_or_write_something_says_so_and_exits_2(self):
        odd = os.path.join(self.cwd.encode(), b"odd\xff")
        os.makedirs(odd)
        with open(os.path.join(odd, b"f\xfe"), "wb") as file:
            file.write(b"x")
        missing = os.path.join(self.cwd, "missing")
        read_end, closed_pipe = os.pipe()
        os.close(read_end)
        self.addCleanup(os.close, closed_pipe)
        with LocalService() as service, open("/dev/full", "wb") as full:
            self.assertEqual(self.run_program(service.port, "local", self.tree + "/",
                                              answer=browser_answer(service))[0], 0)
            # A base typed with bytes that are not UTF-8 names the directory that has them.
            result = subprocess.run([PROGRAM.encode(), b"local", odd + b"/"], capture_output=True,
                                    cwd=self.cwd, env=program_environment(service.port),
                                    timeout=60)
            self.assertEqual((result.returncode, result.stdout), (0, b"f\xef\xbf\xbd\n"))
            code, out, err = self.run_program(service.port, "local", missing + "/")
            self.assertEqual((code, out), (2, ""))
            self.assertIn("cannot read directory " + missing.replace("/", "\\") +
                          "\\: No such file or directory\n", err)
            for output, reason in [(full, "No space left on device"), (closed_pipe, "Broken pipe")]:
                with self.subTest(reason=reason):
                    result = subprocess.run([PROGRAM, "local", self.tree + "/", "/r"],
                                            stdout=output, stderr=subprocess.PIPE, cwd=self.cwd,
                                            env=program_environment(service.port), timeout=60)
                    self.assertEqual(result.returncode, 2)
                    self.assertTrue(result.stderr.decode().endswith(
                        "local match 3\ncannot write output: " + reason + "\n"), result.stderr)

    def test_server_offering_only_tls_1_0_is_refused_at_the_connection(self):
        with tls_1_0_server() as port:
            code, out, err = self.run_program(port, "local", self.tree + "/")
        self.assertEqual((code, out), (2, ""), err)
        self.assertRegex(err, "\ncannot connect to localhost:[0-9]+: "
                              "[^\n]*(alert protocol version|unsupported protocol)\n$")
        self.assertFalse(os.path.exists(self.token))


if __name__ == "__main__":
    unittest.main()
