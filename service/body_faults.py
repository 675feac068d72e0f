"""Fault actions that change what a reply's body holds, whatever route made the reply.

"body" (UTF-8 text) or "body_base64" (Base64 text, for binary bodies) replaces the body, also a
file streamed from disk; "body" wins where a request gets both. "body_prefix" puts its UTF-8
bytes in front of the body that is sent. The status and the route's headers stay as they are;
the framing the response writer announces counts the new body.
"""

import base64


def apply_body_faults(response, actions):
    """Replaces or prefixes the body of `response` as the fault plan's `actions` ask."""
    replacement = replacement_body(actions)
    if replacement is not None:
        response.body, response.file_body = replacement, None
    if actions.body_prefix is not None:
        response.body = actions.body_prefix.encode("utf-8") + response.body


def replacement_body(actions):
    if actions.body is not None:
        return actions.body.encode("utf-8")
    if actions.body_base64 is not None:
        return base64.b64decode(actions.body_base64, validate=True)
    return None
