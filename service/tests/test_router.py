"""Routing in-process: which handler a request reaches and what its path parameters hold, or
which error answers it."""

import io
import json
import unittest

from .. import download, folder_operations, listing, signin_pages, upload, user_profile
from ..router import Route, find_route
from ..wire import read_request_head
from .harness import raw_request


def routed(method, target):
    request = read_request_head(io.BytesIO(raw_request(method, target)))
    return find_route(request), request


class RouterTest(unittest.TestCase):
    def test_handlers_and_what_the_path_names(self):
        cases = [  # method, target, handler, path parameters
            ("GET", "/v1/folders/?depth=0", listing.list_folder, {"folder": "/"}),
            ("GET", "/v1/folders/YQ==/Yg%3D%3D", listing.list_folder, {"folder": "/YQ==/Yg=="}),
            ("POST", "/v1/folders/YQ==", folder_operations.create_folder, {"folder": "/YQ=="}),
            ("GET", "/v1/files/YS9i/", download.download, {"file_id": "YS9i"}),
            ("POST", "/v1/files//", upload.upload, {"folder": "/"}),
            ("POST", "/v1/files/YQ==/", upload.upload, {"folder": "/YQ=="}),
            ("DELETE", "/v1/folders", folder_operations.delete_item,
             {"collection": "/v1/folders"}),
            ("POST", "/v1/files?operation=copy", folder_operations.operate,
             {"collection": "/v1/files"}),
            ("GET", "/v1/user/profile", user_profile.profile, {}),
            ("POST", "https://localhost:1/v1/oauth2/authenticate?client_id=x",
             signin_pages.login_post, {}),
        ]
        for method, target, handler, parameters in cases:
            with self.subTest(method=method, target=target):
                route, request = routed(method, target)
                self.assertIsInstance(route, Route)
                self.assertIs(route.handler, handler)
                self.assertEqual(request.path_parameters, parameters)

    def test_errors_of_targets_that_name_no_route(self):
        cases = [
            ("GET", "/v1/nothing", 404, "no such resource: /v1/nothing"),
            ("GET", "/v1/files/YQ==", 404, "a file target ends with '/': /v1/files/YQ=="),
            ("PUT", "/v1/files/YQ==/", 405, "PUT is not allowed on /v1/files/YQ==/"),
            ("GET", "/v1/folders", 405, "GET is not allowed on /v1/folders"),
            ("POST", "/v1/user/profile", 405, "POST is not allowed on /v1/user/profile"),
        ]
        for method, target, status, message in cases:
            with self.subTest(method=method, target=target):
                reply = routed(method, target)[0]
                self.assertEqual(reply.status, status)
                self.assertEqual(json.loads(reply.body)["error"],
                                 {"code": status, "message": message})


if __name__ == "__main__":
    unittest.main()
