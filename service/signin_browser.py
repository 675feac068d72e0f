"""Walks the service's sign-in pages as a browser would and prints the authorization code. The
script `service/signin.py` runs `main`.

Usage: signin.py [--url https://localhost:PORT] [--cafile CA] [--settings FILE] [--user U]
       [--password P] [--deny] [--grant]

--url and --cafile default to the host, port and CA of the build's settings file.

With --grant it exchanges the code for an access token and prints the token instead. Exit
status 0 on success, 1 when the sign-in did not end with a code (or token), with the reason on
standard error. Python tests import `obtain_code` and `obtain_token`.
"""

import argparse
import http.client
import json
import ssl
import sys
from html.parser import HTMLParser
from http.cookies import SimpleCookie
from urllib.parse import parse_qs, urlencode, urlsplit

from .settings import DEFAULT_PASSWORD, DEFAULT_USER, load_settings


class SignInFailed(Exception):
    pass


class FormReader(HTMLParser):
    """The first form of a page: its action and its inputs as (type, name, value)."""

    def __init__(self):
        super().__init__()
        self.action, self.inputs, self._state = None, [], "before"

    def handle_starttag(self, tag, attrs):
        values = dict(attrs)
        if tag == "form" and self._state == "before":
            self.action, self._state = values.get("action", ""), "inside"
        elif tag == "input" and self._state == "inside":
            kind = values.get("type", "text")
            self.inputs.append((kind, values.get("name"), values.get("value", "")))

    handle_startendtag = handle_starttag

    def handle_endtag(self, tag):
        if tag == "form" and self._state == "inside":
            self._state = "after"


class Browser:
    """One TLS connection to the service, with a cookie jar."""

    def __init__(self, base_url, cafile):
        parts = urlsplit(base_url)
        context = ssl.create_default_context(cafile=cafile)
        self.connection = http.client.HTTPSConnection(parts.hostname, parts.port, context=context,
                                                      timeout=30)
        self.cookies = {}

    def send(self, method, target, form=None):
        headers = {"Cookie": "; ".join(f"{k}={v}" for k, v in self.cookies.items())}
        body = urlencode(form) if form is not None else None
        if body is not None:
            headers["Content-Type"] = "application/x-www-form-urlencoded"
        self.connection.request(method, target, body=body, headers=headers)
        reply = self.connection.getresponse()
        content = reply.read()
        for value in reply.headers.get_all("Set-Cookie") or []:
            jar = SimpleCookie(value)
            self.cookies.update({name: morsel.value for name, morsel in jar.items()})
        return reply.status, reply.headers.get("Location", ""), content.decode("utf-8", "replace")


def submit(browser, page, fields, button):
    """Posts the page's form as a browser does when `button` (a submit value) is clicked."""
    reader = FormReader()
    reader.feed(page)
    if reader.action is None:
        raise SignInFailed("the page holds no form")
    form = {name: value for kind, name, value in reader.inputs
            if name and (kind != "submit" or value == button)}
    form.update(fields)
    return browser.send("POST", reader.action, form)


def path_of(location):
    parts = urlsplit(location)
    return parts.path + ("?" + parts.query if parts.query else "")


def obtain_code(base_url, cafile, user, password, client_id, redirect_url, allow=True):
    """Signs in and returns the authorization code; raises SignInFailed."""
    browser = Browser(base_url, cafile)
    try:
        return walk_pages(browser, user, password, client_id, redirect_url, allow)
    finally:
        browser.connection.close()


def walk_pages(browser, user, password, client_id, redirect_url, allow):
    query = urlencode({"client_id": client_id, "redirect": redirect_url})
    status, _, page = browser.send("GET", f"/v1/oauth2/authenticate?{query}")
    if status != 200:
        raise SignInFailed(f"login page answered {status}: {page}")
    status, location, page = submit(browser, page, {"user": user, "password": password}, "Sign in")
    if status != 302:
        reason = "wrong e-mail address or password" if status == 200 else f"login {status}"
        raise SignInFailed(reason)
    status, location_after, page = browser.send("GET", path_of(location))
    if status == 200:
        status, location_after, page = submit(browser, page, {}, "Allow" if allow else "Deny")
    codes = parse_qs(urlsplit(location_after).query).get("authorization_code")
    if status != 302 or not codes:
        raise SignInFailed(f"no authorization code (status {status}, location {location_after!r})")
    return codes[0]


def obtain_token(base_url, cafile, code, secret):
    browser = Browser(base_url, cafile)
    try:
        status, _, body = browser.send("GET", "/v1/oauth2/access_token?" +
                                       urlencode({"code": code, "secret": secret}))
    finally:
        browser.connection.close()
    if status != 200:
        raise SignInFailed(f"grant answered {status}: {body}")
    return json.loads(body)["result"]["access_token"]


def main(argv):
    parser = argparse.ArgumentParser(description="Sign in to the local Kumulo service.")
    parser.add_argument("--url", help="https://host:port of the service")
    parser.add_argument("--cafile", help="CA certificate that signed the service's")
    parser.add_argument("--settings", help="kumulo_settings.json of the build")
    parser.add_argument("--user", default=DEFAULT_USER)
    parser.add_argument("--password", default=DEFAULT_PASSWORD)
    parser.add_argument("--deny", action="store_true", help="answer the confirmation with Deny")
    parser.add_argument("--grant", action="store_true", help="print an access token instead")
    options = parser.parse_args(argv)
    settings = load_settings(options.settings)
    if options.url is None and settings.port is not None:
        options.url = f"https://{settings.public_host}:{settings.port}"
    options.cafile = options.cafile or settings.ca_cert
    if options.url is None or options.cafile is None:
        parser.error("--url and --cafile are needed without a settings file that names them")
    try:
        code = obtain_code(options.url, options.cafile, options.user, options.password,
                           settings.client_id, settings.redirect_url, not options.deny)
        print(obtain_token(options.url, options.cafile, code, settings.client_secret)
              if options.grant else code)
    except (SignInFailed, OSError) as failure:
        print(f"sign-in failed: {failure}", file=sys.stderr)
        return 1
    return 0
