"""The local service on a free port for end-to-end tests of the program's test builds, and the
service's own browser walk to sign in. It imports the package `service`, so the repository root
must be on PYTHONPATH; the build's settings come from the environment: KUMULO_SETTINGS
(<build>/kumulo_settings.json). KUMULODIFF names the program that SignedInRun runs: a test build,
which connects to the port that the environment variable KUMULODIFF_TEST_PORT names (see
program_environment). Each service has a port of its own, so tests run side by side."""

import json
import os
import shutil
import subprocess
import tempfile

from service.settings import DEFAULT_PASSWORD, DEFAULT_USER
from service.signin_browser import obtain_code
from service.tests.launcher import ServiceProcess

PROGRAM = os.environ.get("KUMULODIFF", "kumulodiff")
SETTINGS_FILE = os.environ.get("KUMULO_SETTINGS", "")


def program_environment(port):
    """The environment of a run of the program's test build that connects to `port`, in UTC."""
    return dict(os.environ, TZ="UTC", KUMULODIFF_TEST_PORT=str(port))


def build_settings():
    with open(SETTINGS_FILE, encoding="utf-8") as stream:
        return json.load(stream)


class LocalService:
    """Runs the service while the `with` block lasts, with an account root, a request log and a
    fault plan in a temporary directory of its own."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="kumulo-e2e-")
        try:
            self.service = ServiceProcess(
                self.dir, ["--settings", SETTINGS_FILE, "--host", "127.0.0.1", "--port", "0"])
        except BaseException:
            shutil.rmtree(self.dir, ignore_errors=True)
            raise
        self.root = self.service.root
        self.port = self.service.port
        return self

    def __exit__(self, *exception):
        self.service.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def set_faults(self, rules):
        self.service.write_faults(rules)

    def faults_acted(self):
        """How many of the requests answered so far the fault plan acted on."""
        return sum(1 for entry in self.service.log_entries() if entry.get("faults"))

    def requests(self):
        """(method, target) of every request received so far, in order."""
        return [(entry["method"], entry["target"]) for entry in self.service.log_entries()]

    def connections_since(self, first, prefix):
        """The connections that carried the requests from number `first` on whose target starts
        with `prefix`."""
        return {entry["connection"] for entry in self.service.log_entries()[first:]
                if entry["target"].startswith(prefix)}


def browser_answer(service):
    """Signs in through the pages of `service` as a user's browser does and returns the address the
    browser ends on, as the user hands it to the program (the build's redirect address, which the
    program never connects to)."""
    settings = build_settings()
    code = obtain_code(f"https://localhost:{service.port}", settings["ca_cert"],
                       DEFAULT_USER, DEFAULT_PASSWORD, settings["client_id"],
                       settings["redirect_url"])
    return f"{settings['redirect_url']}?authorization_code={code}\n"


def class_scratch(test_case, prefix):
    """A temporary directory that lives as long as the test class."""
    path = tempfile.mkdtemp(prefix=prefix)
    test_case.addClassCleanup(shutil.rmtree, path, True)
    return path


class SignedInRun:
    """A working directory whose token the first run against `service` obtains by signing in;
    later runs reuse it."""

    def __init__(self, test_case, service):
        self.cwd = class_scratch(test_case, "kumulo-run-")
        self.environment = program_environment(service.port)
        self.run("list", "//", answer=browser_answer(service))

    def run(self, *args, answer="", timeout=300):
        """(exit code, stdout, stderr); subprocess.TimeoutExpired when the run outlasts `timeout`
        seconds (the program is then killed)."""
        result = subprocess.run([PROGRAM, *args], input=answer.encode(), capture_output=True,
                                cwd=self.cwd, timeout=timeout, env=self.environment)
        return result.returncode, result.stdout.decode(), result.stderr.decode()

    def start(self, *args, **streams):
        """A run under way, its standard streams as `streams` says (subprocess.Popen's)."""
        return subprocess.Popen([PROGRAM, *args], cwd=self.cwd, env=self.environment, **streams)


def write(path, content, mtime=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as file:
        file.write(content)
    if mtime is not None:
        os.utime(path, (mtime, mtime))
