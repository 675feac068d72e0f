"""The end of the sign-in: the page the browser lands on at the redirect URL, and the grant
GET /v1/oauth2/access_token?code=&secret=, which exchanges a code for an access token once."""

from . import signin_html
from .signin_pages import html_reply
from .wire import error_reply, json_reply


def accessing_page(service, request, actions):
    code = request.query.get("authorization_code")
    text = (f"Authorization code: {code}. Copy this page's address, or the code, into KumuloDiff."
            if code else "No access was granted.")
    return html_reply(200, signin_html.message_page("Kumulo sign-in finished", text))


def grant(service, request, actions):
    if request.query.get("secret") != service.settings.client_secret:
        return error_reply(401, "the client secret is wrong")
    if not service.signin.redeem(request.query.get("code", "")):
        return error_reply(400, "the authorization code is unknown, used or expired")
    return json_reply(200, {"result": {"access_token": service.tokens.grant(),
                                       "token_type": "bearer"}})
