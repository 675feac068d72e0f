"""Runs the local service in a child process for tests, with an account directory, a request log,
a fault plan, a file of accepted tokens and its standard error, all in a directory that the
caller owns; the service's tests and the end-to-end tests of the programs share it."""

import json
import os
import re
import signal
import subprocess
import sys

SERVICE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                       "kumulo_service.py")


class ServiceProcess:
    """Starts the service with `arguments` (where it listens, with which certificate, ...) and
    returns once it listens; raises RuntimeError when it does not start. `tokens` are accepted
    from the start besides those it grants."""

    def __init__(self, work, arguments, tokens=()):
        self.root = os.path.join(work, "account")
        self.log_path = os.path.join(work, "requests.log")
        self.faults_path = os.path.join(work, "faults.json")
        self.errors_path = os.path.join(work, "service.err")
        tokens_path = os.path.join(work, "tokens")
        os.makedirs(self.root, exist_ok=True)
        with open(tokens_path, "w", encoding="utf-8") as stream:
            stream.writelines(token + "\n" for token in tokens)
        self.write_faults([])
        with open(self.errors_path, "w", encoding="utf-8") as errors:
            self.process = subprocess.Popen(
                [sys.executable, SERVICE, "--root", self.root, "--log", self.log_path,
                 "--faults", self.faults_path, "--tokens", tokens_path, *arguments],
                stdout=subprocess.PIPE, stderr=errors, text=True)
        line = self.process.stdout.readline()
        listening = re.fullmatch(r"listening on \S+:(\d+)\n", line)
        if not listening:
            self.stop()
            with open(self.errors_path, encoding="utf-8") as errors:
                raise RuntimeError(f"the service did not start: {line}{errors.read()}")
        self.port = int(listening.group(1))

    def stop(self):
        """SIGTERM, then SIGKILL when it has not ended within ten seconds."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()

    def write_faults(self, rules):
        """Replaces the fault plan in one step, so that the service never reads half a file."""
        partial = self.faults_path + ".new"
        with open(partial, "w", encoding="utf-8") as plan:
            json.dump(rules, plan)
        os.replace(partial, self.faults_path)

    def log_entries(self):
        """Every entry of the request log so far, in the order the requests were answered."""
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, encoding="utf-8") as log:
            return [json.loads(line) for line in log if line.strip()]
