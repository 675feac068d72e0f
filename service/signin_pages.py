"""The sign-in pages: login page and post, confirmation page and post.

GET /v1/oauth2/authenticate?client_id=&redirect= shows the login form and sets the cookies
"kumulo_session" and "csrftoken". The login post answers 302 to the confirmation page with a new
"kumulo_session" cookie, or the login page again (200) for a wrong e-mail address or password.
The confirmation page (GET /v1/oauth2/authorize?request=..&client_id=..) is skipped with a 302
straight to the code under --skip-confirm or the "skip_confirm" fault. The confirmation post
answers 302 to the redirect URL with "authorization_code=" (or "error=access_denied").
The grant is in `token_grant`.
"""

from . import signin_html
from .form_body import FormError, read_form
from .wire import Response

AUTHENTICATE = "/v1/oauth2/authenticate"
AUTHORIZE = "/v1/oauth2/authorize"


def html_reply(status, body, headers=()):
    return Response(status, [("Content-Type", "text/html; charset=utf-8"), *headers], body)


def refused(status, text):
    return html_reply(status, signin_html.message_page("Sign-in refused", text))


def session_cookies(session, with_csrf):
    cookies = [("Set-Cookie", f"kumulo_session={session.sid}; Path=/; Secure; HttpOnly")]
    if with_csrf:
        cookies.append(("Set-Cookie", f"csrftoken={session.csrf}; "
                        "expires=Thu, 31 Dec 2099 23:59:59 GMT; Max-Age=3600; Path=/"))
    return cookies


def cookies_of(request):
    pairs = (part.strip().partition("=") for part in (request.header("Cookie") or "").split(";"))
    return {name: value for name, _, value in pairs if name}


def client_problem(service, request):
    if request.query.get("client_id") != service.settings.client_id:
        return "unknown client_id"
    return None


def login_form(service, session, message=""):
    action = f"{AUTHENTICATE}?client_id={service.settings.client_id}"
    return signin_html.login_page(action, session.csrf, service.settings.redirect_url, message)


def login_page(service, request, actions):
    problem = client_problem(service, request)
    if problem or request.query.get("redirect") != service.settings.redirect_url:
        return refused(400, problem or "the redirect URL is not the one registered")
    session = service.signin.new_session()
    return html_reply(200, login_form(service, session), session_cookies(session, True))


def login_problem(service, request, session, cookies, form):
    """(status, reason) when the login post cannot be judged at all, else None."""
    if client_problem(service, request):
        return 400, "unknown client_id"
    if session is None or session.user is not None:
        return 403, "no sign-in session; the kumulo_session cookie is missing or stale"
    if not form.get("csrf_token") == cookies.get("csrftoken") == session.csrf:
        return 403, "the csrf_token input or the csrftoken cookie does not match the session"
    if form.get("redirect") != service.settings.redirect_url:
        return 400, "the redirect input was changed"
    return None


def login_post(service, request, actions):
    cookies = cookies_of(request)
    session = service.signin.session(cookies.get("kumulo_session"))
    try:
        form = read_form(request)
    except FormError as problem:
        return refused(400, str(problem))
    problem = login_problem(service, request, session, cookies, form)
    if problem:
        return refused(*problem)
    settings = service.settings
    if (form.get("user"), form.get("password")) != (settings.user, settings.password):
        page = login_form(service, session, "Wrong e-mail address or password.")
        return html_reply(200, page)
    request_id = service.signin.sign_in(session, settings.user)
    scheme = "http" if service.signin.http_location or actions.http_location else "https"
    location = (f"{scheme}://{settings.public_host}:{service.port}{AUTHORIZE}"
                f"?request={request_id}")
    return html_reply(302, b"", [("Location", location), *session_cookies(session, False)])


def signed_in_request(service, request):
    """(session, request id) of a signed-in session that owns the request, else None. A
    browser follows the redirect as it is; the console client adds its client_id, which must
    then be the right one."""
    session = service.signin.session(cookies_of(request).get("kumulo_session"))
    request_id = request.query.get("request")
    wrong_client = "client_id" in request.query and client_problem(service, request)
    if wrong_client or session is None or request_id not in session.requests:
        return None
    return session, request_id


def redirect_to_client(service, query):
    separator = "&" if "?" in service.settings.redirect_url else "?"
    location = service.settings.redirect_url + separator + query
    return html_reply(302, b"", [("Location", location)])


def issue_code(service, session, request_id):
    session.requests.discard(request_id)
    return redirect_to_client(service, "authorization_code=" + service.signin.issue_code())


def confirm_page(service, request, actions):
    found = signed_in_request(service, request)
    if found is None:
        return refused(403, "not signed in, or the access request is unknown")
    session, request_id = found
    if service.signin.skip_confirm or actions.skip_confirm:
        return issue_code(service, session, request_id)
    action = f"{AUTHORIZE}?request={request_id}&client_id={service.settings.client_id}"
    return html_reply(200, signin_html.confirm_page(action, request_id, session.user))


def confirm_post(service, request, actions):
    found = signed_in_request(service, request)
    try:
        form = read_form(request)
    except FormError as problem:
        return refused(400, str(problem))
    if found is None or form.get("request") != found[1]:
        return refused(403, "not signed in, or the access request is unknown")
    decision = form.get("decision")
    if decision == "Allow":
        return issue_code(service, *found)
    if decision == "Deny":
        found[0].requests.discard(found[1])
        return redirect_to_client(service, "error=access_denied")
    return refused(400, f"decision must be Allow or Deny, not {decision!r}")
