"""Starts the local service for a test: a throw-away CA and server certificate made with the
`openssl` command, an account directory, a request log, a fault plan and a tokens file, all in
a temporary directory that is removed when the test ends."""

import atexit
import http.client
import json
import os
import shutil
import socket
import ssl
import subprocess
import tempfile
import unittest
from urllib.parse import quote

from .launcher import SERVICE, ServiceProcess

SIGNIN_SCRIPT = os.path.join(os.path.dirname(SERVICE), "signin.py")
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
        os.makedirs(os.path.join(self.work, "account", "Kumulo Vault Store"))
        self.ca = certificates()[0]
        self.service = ServiceProcess(self.work, self.service_arguments(), tokens=[TOKEN])
        self.addCleanup(self.service.stop)
        self.process, self.root, self.port = (self.service.process, self.service.root,
                                              self.service.port)
        self.faults_path = self.service.faults_path

    def service_arguments(self):
        """Where the service listens and with which certificate; tests may choose others."""
        _, cert, key = certificates()
        return ["--port", "0", "--cert", cert, "--key", key, *self.extra_arguments]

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
        self.service.write_faults(rules)

    def log_entries(self):
        return self.service.log_entries()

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
