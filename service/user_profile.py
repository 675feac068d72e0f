"""GET /v1/user/profile: the signed-in user's profile, the request with which a client tests a
saved token. The fault action "profile_error" answers 200 with a root "error" member instead."""

from .wire import json_reply


def profile(service, request, actions):
    if actions.profile_error:
        return json_reply(200, {"error": {"code": 401, "message": "the access token has expired"}})
    return json_reply(200, {"result": {
        "email": service.settings.user,
        "name": "Kumulo Demo",
        "plan": "local",
    }})
