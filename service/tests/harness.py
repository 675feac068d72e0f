"""Starts the local service for a test: a throw-away CA and server certificate made with the
`openssl` command, an account directory, a request log, a fault plan and a tokens file, all in
a temporary directory that is removed when the test ends."""

import atexit
import http.client
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import unittest
from urllib.parse import quote

SERVICE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SERVICE = os.path.join(SERVICE_DIR, "kumulo_service.py")
TOKEN = "seeded/token+for=tests"
_certificates = None


def openssl(*arguments, cwd):
    subprocess.run(["openssl", *arguments], cwd=cwd, check=True, capture_output=True)


def certificates():
    """(CA file, server certificate, server key) for localhost, made once per test process."""
    global _certificates
    if _certificates is None:
        folder = tempfile.mkdtemp(prefix="kumulo-certs-")
        atexit.register(shutil.rmtree, folder, True)
        curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
        openssl("req", "-x509", *curve, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                "-subj", "/CN=Kumulo Test CA", cwd=folder)
        openssl("req", *curve, "-keyout", "server.key", "-out", "server.csr",
                "-subj", "/CN=localhost", cwd=folder)
        with open(os.path.join(folder, "ext.cnf"), "w") as ext:
            ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
        openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf",
                cwd=folder)
        _certificates = tuple(os.path.join(folder, name)
                              for name in ("ca.pem", "server.pem", "server.key"))
    return _certificates


class ServiceTestCase(unittest.TestCase):
    """Each test gets a fresh service on a free port; `self.root` is its account directory."""

    extra_arguments = ()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kumulo-service-test-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.root = os.path.join(self.work, "account")
        os.makedirs(os.path.join(self.root, "Kumulo Vault Store"))
        self.log_path = os.path.join(self.work, "requests.jsonl")
        self.faults_path = os.path.join(self.work, "faults.json")
        tokens_path = os.path.join(self.work, "tokens")
        with open(tokens_path, "w") as tokens:
            tokens.write(TOKEN + "\n")
        self.ca = certificates()[0]
        self.process = subprocess.Popen(
            [sys.executable, SERVICE, "--root", self.root, "--log", self.log_path,
             "--faults", self.faults_path, "--tokens", tokens_path, *self.service_arguments()],
            stdout=subprocess.PIPE, stderr=self.service_errors(), text=True)
        self.addCleanup(self.stop_service)
        line = self.process.stdout.readline()
        self.assertRegex(line, r"^listening on 127\.0\.0\.1:\d+\n$")
        self.port = int(line.rsplit(":", 1)[1])

    def service_arguments(self):
        """Where the service listens and with which certificate; tests may choose others."""
        _, cert, key = certificates()
        return ["--port", "0", "--cert", cert, "--key", key, *self.extra_arguments]

    def service_errors(self):
        """The service's standard error goes to a file of the test's directory."""
        errors = open(os.path.join(self.work, "service.err"), "w")
        self.addCleanup(errors.close)
        return errors

    def stop_service(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(10)
        self.process.stdout.close()

    def tls_context(self):
        return ssl.create_default_context(cafile=self.ca)

    def connect(self):
        return http.client.HTTPSConnection("localhost", self.port, context=self.tls_context(),
                                           timeout=30)

    def request(self, method, target, body=None, headers=None, connection=None):
        """Sends one request and returns (status, headers, body bytes). Without `connection`
        it uses a new one and closes it afterwards."""
        own = connection is None
        connection = connection or self.connect()
        try:
            connection.request(method, target, body=body, headers=headers or {})
            reply = connection.getresponse()
            return reply.status, reply.headers, reply.read()
        finally:
            if own:
                connection.close()

    def get_json(self, target, expected_status=200):
        status, _, body = self.request("GET", target)
        self.assertEqual(status, expected_status, body)
        return json.loads(body)

    def raw_exchange(self, data, timeout=10):
        """Sends raw request bytes on a new TLS connection; returns every byte received until
        the service closes the connection."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=timeout) as plain:
            with self.tls_context().wrap_socket(plain, server_hostname="localhost") as sock:
                sock.sendall(data)
                received = []
                while chunk := sock.recv(65536):
                    received.append(chunk)
                return b"".join(received)

    def write_faults(self, rules):
        """Replaces the fault plan in one step, so the service never reads half a file."""
        partial = self.faults_path + ".new"
        with open(partial, "w") as plan:
            json.dump(rules, plan)
        os.replace(partial, self.faults_path)

    def log_entries(self):
        with open(self.log_path, encoding="utf-8") as log:
            return [json.loads(line) for line in log]

    def curl(self, *arguments):
        """Runs curl against the service; returns the completed process (stdout as bytes)."""
        return subprocess.run(["curl", "-sS", "--cacert", self.ca, *arguments],
                              capture_output=True, timeout=60)

    def url(self, target):
        return f"https://localhost:{self.port}{target}"

    def make_file(self, relative_path, content=b""):
        path = os.path.join(self.root, *relative_path.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as stream:
            stream.write(content)
        return path


def with_token(target, token=TOKEN):
    separator = "&" if "?" in target else "?"
    return f"{target}{separator}access_token={quote(token, safe='')}"


def raw_request(method, target, headers=(), body=b""):
    """Request bytes as a careful client writes them, with one Host header."""
    lines = [f"{method} {target} HTTP/1.1", "Host: localhost"]
    lines += [f"{name}: {value}" for name, value in headers]
    return ("\r\n".join(lines) + "\r\n\r\n").encode() + body
