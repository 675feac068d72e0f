"""End-to-end tests of the program against a server that is not ours: nginx serves, on a free
port and with the build's certificate, the replies that the local service gave to the same runs
(the profile and the listings as static files, the files themselves with nginx's own Range
handling). What crosses the wire (TLS, framing, kept connections, 206 replies and their
Content-Range) is then nginx's, not the service's. Skipped when nginx is not installed."""

import hashlib
import os
import shutil
import socket
import ssl
import subprocess
import tempfile
import time
import unittest
import urllib.request

from local_service import LocalService, SignedInRun, build_settings, program_environment

NGINX = shutil.which("nginx") or "/usr/sbin/nginx"
VAULT = "Kumulo Vault Store"
STAMP = 1389744000  # 2014-01-15 00:00 UTC
MIB = 1 << 20
# Sizes around the program's ranges of 4 MiB: none, one byte, one range and a byte more, several.
SIZES = {"empty.bin": 0, "one.bin": 1, "range.bin": 4 * MIB + 1, "large.bin": 13 * MIB + 7}
for index in range(20):
    SIZES[f"small/s{index:02d}.bin"] = 1000 * index + 3

CONFIG = """
daemon off;
master_process off;
pid {dir}/nginx.pid;
error_log {dir}/error.log;
events {{}}
http {{
  log_format status '$status $http_range';
  access_log {dir}/access.log status;
  client_body_temp_path {dir}/body;
  proxy_temp_path {dir}/proxy;
  fastcgi_temp_path {dir}/fastcgi;
  uwsgi_temp_path {dir}/uwsgi;
  scgi_temp_path {dir}/scgi;
  map_hash_bucket_size 256;
  map $request_uri $reply {{
{replies}
  }}
  server {{
    listen 127.0.0.1:{port} ssl;
    ssl_certificate {cert};
    ssl_certificate_key {key};
    root {dir}/replies;
    default_type application/json;
    location / {{
      try_files $reply =404;
    }}
  }}
}}
"""


def content(name):
    """The bytes of the file `name`: its size of them, different for every name."""
    size = SIZES[name]
    return (hashlib.sha256(name.encode()).digest() * (size // 32 + 1))[:size]


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class NginxTest(unittest.TestCase):
    """One run against the local service records every request and its reply; nginx then
    serves those replies to the same runs."""

    @classmethod
    def setUpClass(cls):
        if not os.path.exists(NGINX):
            raise unittest.SkipTest("nginx is not installed (scripts/setup.sh installs it)")
        cls.settings = build_settings()
        cls.dir = tempfile.mkdtemp(prefix="kumulo-nginx-")
        cls.addClassCleanup(shutil.rmtree, cls.dir, True)
        cls.local = os.path.join(cls.dir, "local")
        cls.commands = [("list", "/docs/", "/r", "/hash", "md5"),
                        ("diff", cls.local + "/", "/docs/", "/r", "/hash", "sha256")]
        with LocalService() as service:
            roots = (os.path.join(service.root, VAULT, "docs"), cls.local)
            for name in SIZES:
                for root in roots:
                    path = os.path.join(root, name)
                    os.makedirs(os.path.dirname(path), exist_ok=True)
                    with open(path, "wb") as file:
                        file.write(content(name))
            # One time for every file and folder of both sides: the diff finds every pair the same.
            for root in roots:
                for folder, _, files in os.walk(root):
                    for path in [folder] + [os.path.join(folder, name) for name in files]:
                        os.utime(path, (STAMP, STAMP))
            cls.runner = SignedInRun(cls, service)
            first = len(service.requests())
            cls.expected = [cls.runner.run(*command) for command in cls.commands]
            targets = {target for method, target in service.requests()[first:] if method == "GET"}
            cls.record(service, targets)

    @classmethod
    def record(cls, service, targets):
        """Fetches each target whole from the service into a reply file of nginx's."""
        context = ssl.create_default_context(cafile=cls.settings["ca_cert"])
        os.makedirs(os.path.join(cls.dir, "replies"))
        lines = []
        for number, target in enumerate(sorted(targets)):
            url = f"https://localhost:{service.port}{target}"
            with urllib.request.urlopen(url, context=context) as reply:
                body = reply.read()
            with open(os.path.join(cls.dir, "replies", f"{number}"), "wb") as file:
                file.write(body)
            lines.append(f'    "{target}" /{number};')
        cls.replies = "\n".join(lines)

    def setUp(self):
        # A free port may be taken by another test's service before nginx binds it: then a
        # second one is tried.
        for _ in range(3):
            if self.start_nginx(free_port()):
                self.addCleanup(self.stop)
                return
        with open(os.path.join(self.dir, "error.log")) as log:
            self.fail(f"nginx did not start: {log.read()}")

    def start_nginx(self, port):
        """Whether nginx started on `port`; the runs then connect to it."""
        with open(os.path.join(self.dir, "nginx.conf"), "w") as file:
            file.write(CONFIG.format(dir=self.dir, replies=self.replies, port=port,
                                     cert=self.settings["server_cert"],
                                     key=self.settings["server_key"]))
        open(os.path.join(self.dir, "access.log"), "w").close()
        self.nginx = subprocess.Popen([NGINX, "-p", self.dir, "-c", "nginx.conf"],
                                      stderr=subprocess.PIPE)
        self.runner.environment = program_environment(port)
        for _ in range(100):
            if os.path.exists(os.path.join(self.dir, "nginx.pid")):
                return True
            if self.nginx.poll() is not None:
                return False
            time.sleep(0.05)
        self.stop()
        return False

    def stop(self):
        self.nginx.terminate()
        self.nginx.wait(timeout=10)
        self.nginx.stderr.close()
        if os.path.exists(os.path.join(self.dir, "nginx.pid")):
            os.remove(os.path.join(self.dir, "nginx.pid"))

    def access_log(self):
        """(status, Range header or "-") of every request nginx answered."""
        with open(os.path.join(self.dir, "access.log")) as file:
            return [tuple(line.split(" ", 1)) for line in file.read().splitlines()]

    def test_runs_give_what_they_gave_against_the_service(self):
        for command, expected in zip(self.commands, self.expected):
            with self.subTest(command=command[0]):
                code, out, err = self.runner.run(*command)
                self.assertEqual((code, out), expected[:2], err)
                self.assertEqual(code, 0, err)
        listing = self.expected[0][1]
        for name in SIZES:
            digest = hashlib.md5(content(name)).hexdigest()
            self.assertIn(name.replace("/", "\\") + "\nMD5:" + digest + "\n", listing)

    def test_large_files_come_in_ranges_that_nginx_answers_with_206(self):
        code, _, err = self.runner.run(*self.commands[0])
        self.assertEqual(code, 0, err)
        ranged = [(status, header) for status, header in self.access_log() if header != "-"]
        self.assertGreater(len(ranged), 4, "the large files were fetched in ranges")
        self.assertEqual({status for status, _ in ranged}, {"206"})

    def test_a_file_that_nginx_no_longer_has_fails_with_its_status_and_the_rest_is_whole(self):
        replies = os.path.join(self.dir, "replies")
        largest = max(os.listdir(replies), key=lambda name: os.path.getsize(f"{replies}/{name}"))
        os.rename(f"{replies}/{largest}", f"{self.dir}/kept")
        self.addCleanup(os.rename, f"{self.dir}/kept", f"{replies}/{largest}")
        code, out, err = self.runner.run(*self.commands[0])
        self.assertEqual(code, 2, err)
        self.assertIn("cannot hash \\docs\\large.bin: the service answered 404\n", err)
        digest = hashlib.md5(content("large.bin")).hexdigest()
        without = self.expected[0][1].replace(f"large.bin\nMD5:{digest}\n", "large.bin")
        self.assertEqual(out, without)


if __name__ == "__main__":
    unittest.main()
