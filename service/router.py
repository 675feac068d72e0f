"""Maps a request to the handler of its route and checks its access token.

Every route lies under /v1. The sign-in pages and the token grant are open; every other route
needs a valid "access_token" query parameter and is otherwise answered 401.

Every handler is called as handler(service, request, actions): the `Service`, the `Request` and
the fault plan's `Actions` for it; it returns a `Response`. What the path names is in
`request.path_parameters`, which `find_route` fills: "folder" (the encoded path of the folder to
list, create a folder in or upload into), "file_id" or "collection" (/v1/folders or /v1/files).
Only the upload reads its own body; its precheck, called as precheck(service, request), may
refuse it before then.
"""

from dataclasses import dataclass
from typing import Callable

from . import (download, folder_operations, listing, signin_pages, token_grant, upload,
               user_profile)
from .wire import error_reply

FOLDERS = "/v1/folders"
FILES = "/v1/files"


@dataclass
class Route:
    """A handler; whether it is open without a token; whether it reads the request body itself;
    and a check that may refuse the request before its body is read."""

    handler: Callable
    public: bool = False
    streams_body: bool = False
    precheck: Callable | None = None


def item_route(collection, request):
    """Routes of one item: /v1/folders/<encoded path> and /v1/files/<id or encoded path>/."""
    rest = request.path[len(collection):]
    parameters = request.path_parameters
    if collection == FOLDERS and request.method == "GET":
        parameters["folder"] = rest
        return Route(listing.list_folder)
    if collection == FOLDERS and request.method == "POST":
        parameters["folder"] = rest
        return Route(folder_operations.create_folder)
    if not rest.endswith("/"):
        return error_reply(404, f"a file target ends with '/': {request.path}")
    if request.method == "GET":
        parameters["file_id"] = rest[1:-1]
        return Route(download.download)
    if request.method == "POST":
        parameters["folder"] = rest[:-1] or "/"
        return Route(upload.upload, streams_body=True, precheck=upload.precheck)
    return error_reply(405, f"{request.method} is not allowed on {request.path}")


def collection_route(collection, request):
    """Routes of a whole collection: DELETE with "path", POST with "operation"."""
    request.path_parameters["collection"] = collection
    if request.method == "DELETE":
        return Route(folder_operations.delete_item)
    if request.method == "POST":
        return Route(folder_operations.operate)
    return error_reply(405, f"{request.method} is not allowed on {request.path}")


OPEN_ROUTES = {
    ("GET", "/v1/oauth2/authenticate"): signin_pages.login_page,
    ("POST", "/v1/oauth2/authenticate"): signin_pages.login_post,
    ("GET", "/v1/oauth2/authorize"): signin_pages.confirm_page,
    ("POST", "/v1/oauth2/authorize"): signin_pages.confirm_post,
    ("GET", "/v1/oauth2/access_token"): token_grant.grant,
    ("GET", "/v1/oauth2/accessing"): token_grant.accessing_page,
}


def find_route(request):
    """The `Route` of `request`, or an error `Response` when there is none; fills the request's
    path parameters."""
    path = request.path
    if (request.method, path) in OPEN_ROUTES:
        return Route(OPEN_ROUTES[request.method, path], public=True)
    if path == "/v1/user/profile":
        if request.method != "GET":
            return error_reply(405, f"{request.method} is not allowed on {path}")
        return Route(user_profile.profile)
    for collection in (FOLDERS, FILES):
        if path == collection:
            return collection_route(collection, request)
        if path.startswith(collection + "/"):
            return item_route(collection, request)
    return error_reply(404, f"no such resource: {path}")


def refusal_of(service, request, route, actions):
    """None when the request may go on, else the error reply: 401 without a valid token (a
    profile request under the "profile_error" fault goes on with any token, as an expired one
    would), or what the route's own check finds wrong before the body is read."""
    is_route = isinstance(route, Route)
    token_ok = service.tokens.is_valid(request.query.get("access_token"))
    profile_fault = actions.profile_error and request.path == "/v1/user/profile"
    if not ((is_route and route.public) or token_ok or profile_fault):
        return error_reply(401, "a valid access_token is required")
    if not is_route:
        return route
    return route.precheck(service, request) if route.precheck else None
