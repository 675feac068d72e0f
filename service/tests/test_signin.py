"""The sign-in pages, walked the way the console sign-in reads them, and the token grant."""

import json
import os
import re
import subprocess
import sys
import unittest
from urllib.parse import urlencode

from ..signin_browser import SignInFailed, obtain_code, obtain_token
from .harness import SIGNIN_SCRIPT, ServiceTestCase, certificates

CLIENT_ID = "5e1f0c3a"
SECRET = "9d2b7e4c1a8f6053b4e9d7c2a1f08e36"
REDIRECT = "https://localhost:47443/v1/oauth2/accessing"
USER, PASSWORD = "demo@kumulo.example", "kumulo-demo"
COOKIE_ATTRIBUTES = {"expires", "Path", "Domain", "Max-Age"}


def cookie_of(headers):
    """The Cookie value for the next request: every name=value element of every Set-Cookie,
    attributes and flags left out, sorted by name."""
    pairs = []
    for value in headers.get_all("Set-Cookie") or []:
        for element in value.split("; "):
            name, equals, text = element.partition("=")
            if equals and name not in COOKIE_ATTRIBUTES:
                pairs.append((name, text))
    return "; ".join(f"{name}={text}" for name, text in sorted(pairs, key=lambda p: p[0]))


def scan_inputs(page):
    """(element text, name, value) of each input of the page's first form, found by plain text
    search: elements run from "<input" to "/>"."""
    form = page[page.index("<form"):]
    form = form[:form.index("</form>")] if "</form>" in form else form
    found = []
    start = form.find("<input")
    while start != -1:
        end = form.find("/>", start)
        element = form[start:end if end != -1 else len(form)]
        name = re.search(r'name="([^"]*)"', element).group(1)
        value = re.search(r'value="([^"]*)"', element)
        found.append((element, name, value.group(1) if value else ""))
        start = form.find("<input", end + 2) if end != -1 else -1
    return found


class ConsoleWalk:
    """The console sign-in's sequence of requests on one connection."""

    def __init__(self, test):
        self.test, self.connection = test, test.connect()
        test.addCleanup(self.connection.close)

    def send(self, method, target, headers=None, form=None):
        body = urlencode(form) if form is not None else None
        headers = dict(headers or {})
        if form is not None:
            headers["Content-Type"] = "application/x-www-form-urlencoded"
        self.connection.request(method, target, body=body, headers=headers)
        reply = self.connection.getresponse()
        return reply.status, reply.headers, reply.read().decode()

    def login(self, password=PASSWORD):
        query = urlencode({"client_id": CLIENT_ID, "redirect": REDIRECT})
        status, headers, page = self.send("GET", f"/v1/oauth2/authenticate?{query}")
        self.test.assertEqual(status, 200)
        form = {name: value for _, name, value in scan_inputs(page)}
        form.update(user=USER, password=password)
        return self.send("POST", f"/v1/oauth2/authenticate?client_id={CLIENT_ID}",
                         {"Cookie": cookie_of(headers)}, form)

    def follow(self, login_reply):
        status, headers, _ = login_reply
        self.test.assertEqual(status, 302)
        self.cookie = cookie_of(headers)
        self.referer = headers["Location"].replace("http://", "https://", 1) + \
            f"&client_id={CLIENT_ID}"
        return self.send("GET", self.referer, {"Cookie": self.cookie, "Referer": "x"})

    def confirm(self, page, choice):
        inputs = scan_inputs(page)
        submits = [(name, value) for element, name, value in inputs if 'type="submit"' in element]
        form = {name: value for element, name, value in inputs if 'type="submit"' not in element}
        form[submits[-1][0]] = submits[choice][1]
        return self.send("POST", self.referer, {"Cookie": self.cookie}, form)

    def grant(self, code, secret=SECRET):
        status, _, body = self.send("GET", "/v1/oauth2/access_token?" +
                                    urlencode({"code": code, "secret": secret}))
        return status, json.loads(body)


class SignInTest(ServiceTestCase):
    def test_whole_console_sign_in_with_cookies_confirmation_and_grant(self):
        walk = ConsoleWalk(self)
        status, _, page = walk.follow(walk.login())
        self.assertEqual(status, 200)
        self.assertIn("Confirm Account Access", page)
        for tag in ("h1", "h2", "ul", "li"):
            self.assertRegex(page, f"<{tag}[^>]*>[^<]+</{tag}>" if tag != "ul" else "<ul>")
        status, headers, _ = walk.confirm(page, 0)
        self.assertEqual(status, 302)
        location = headers["Location"]
        self.assertTrue(location.startswith(REDIRECT + "?authorization_code="), location)
        code = location.split("authorization_code=", 1)[1]
        status, reply = walk.grant(code)
        self.assertEqual(status, 200)
        token = reply["result"]["access_token"]
        profile = self.get_json("/v1/user/profile?" + urlencode({"access_token": token}))
        self.assertEqual(profile["result"]["email"], USER)
        self.assertEqual(walk.grant(code)[0], 400, "a code is good for one grant")
        sign_in = [e for e in self.log_entries() if e["target"].find("/v1/oauth2/") != -1]
        self.assertEqual(len(sign_in), 6)
        self.assertEqual(len({entry["connection"] for entry in sign_in}), 1)

    def test_wrong_password_shows_the_login_page_again(self):
        status, _, page = ConsoleWalk(self).login(password="wrong")
        self.assertEqual(status, 200)
        self.assertIn('name="password"', page)

    def test_deny_redirects_without_a_code(self):
        walk = ConsoleWalk(self)
        _, _, page = walk.follow(walk.login())
        status, headers, _ = walk.confirm(page, 1)
        self.assertEqual(status, 302)
        self.assertNotIn("authorization_code=", headers["Location"])

    def test_missing_cookie_or_wrong_client_is_refused(self):
        walk = ConsoleWalk(self)
        query = urlencode({"client_id": CLIENT_ID, "redirect": REDIRECT})
        _, _, page = walk.send("GET", f"/v1/oauth2/authenticate?{query}")
        form = {name: value for _, name, value in scan_inputs(page)}
        form.update(user=USER, password=PASSWORD)
        status, _, _ = walk.send("POST", f"/v1/oauth2/authenticate?client_id={CLIENT_ID}",
                                 form=form)
        self.assertEqual(status, 403)
        bad_query = urlencode({"client_id": "00000000", "redirect": REDIRECT})
        self.assertEqual(walk.send("GET", f"/v1/oauth2/authenticate?{bad_query}")[0], 400)

    def test_grant_checks_secret_and_code(self):
        walk = ConsoleWalk(self)
        self.assertEqual(walk.grant("not-a-code")[0], 400)
        code = obtain_code(self.url(""), self.ca, USER, PASSWORD, CLIENT_ID, REDIRECT)
        status, reply = walk.grant(code, secret="0" * 32)
        self.assertEqual((status, reply["error"]["code"]), (401, 401))
        self.assertEqual(walk.grant(code)[0], 200)

    def test_fault_switches_skip_confirmation_and_use_http_location(self):
        self.write_faults([{"skip_confirm": True, "http_location": True}])
        walk = ConsoleWalk(self)
        login_reply = walk.login()
        self.assertTrue(login_reply[1]["Location"].startswith("http://localhost:"))
        status, headers, _ = walk.follow(login_reply)
        self.assertEqual(status, 302)
        self.assertIn("?authorization_code=", headers["Location"])

    def test_walker_obtains_a_working_token(self):
        code = obtain_code(self.url(""), self.ca, USER, PASSWORD, CLIENT_ID, REDIRECT)
        token = obtain_token(self.url(""), self.ca, code, SECRET)
        self.assertTrue({"/", "+", "="} <= set(token))
        self.get_json("/v1/folders/?" + urlencode({"access_token": token}))
        status, _, _ = self.request("GET", "/v1/folders/?access_token=" + token)
        self.assertEqual(status, 401, "an unencoded token loses its '+'")

    def test_script_prints_a_token_or_fails_with_the_reason(self):
        def run(*arguments):
            return subprocess.run([sys.executable, SIGNIN_SCRIPT, "--url", self.url(""),
                                   "--cafile", self.ca, *arguments],
                                  capture_output=True, text=True, timeout=60)

        granted = run("--grant")
        self.assertEqual(granted.returncode, 0, granted.stderr)
        self.get_json("/v1/folders/?" + urlencode({"access_token": granted.stdout.strip()}))
        denied = run("--deny")
        self.assertEqual((denied.returncode, denied.stdout), (1, ""))
        self.assertIn("sign-in failed: no authorization code", denied.stderr)


class BuildSettingsTest(ServiceTestCase):
    """The service takes port, certificate and client identity from the build's settings."""

    client_id, secret = "0badcafe", "f" * 32
    redirect = "https://localhost:1234/v1/oauth2/accessing"

    def service_arguments(self):
        _, cert, key = certificates()
        path = os.path.join(self.work, "kumulo_settings.json")
        with open(path, "w") as settings:
            json.dump({"host": "localhost", "port": 0, "client_id": self.client_id,
                       "client_secret": self.secret, "redirect_url": self.redirect,
                       "ca_cert": self.ca, "server_cert": cert, "server_key": key}, settings)
        return ["--settings", path]

    def test_sign_in_uses_the_settings_client_identity(self):
        with self.assertRaises(SignInFailed):
            obtain_code(self.url(""), self.ca, USER, PASSWORD, CLIENT_ID, REDIRECT)
        code = obtain_code(self.url(""), self.ca, USER, PASSWORD, self.client_id, self.redirect)
        with self.assertRaises(SignInFailed):
            obtain_token(self.url(""), self.ca, code, SECRET)
        self.assertTrue(obtain_token(self.url(""), self.ca, code, self.secret))


class SkipConfirmSwitchTest(ServiceTestCase):
    extra_arguments = ("--skip-confirm", "--user", "me@example.org", "--password", "pw")

    def test_switch_skips_confirmation_for_the_given_account(self):
        code = obtain_code(self.url(""), self.ca, "me@example.org", "pw", CLIENT_ID, REDIRECT)
        self.assertRegex(code, r"^[0-9a-f]{32}$")
        self.assertNotIn("POST /v1/oauth2/authorize",
                         [f"{e['method']} {e['target'].split('?')[0]}" for e in self.log_entries()])


if __name__ == "__main__":
    unittest.main()
