"""Folder and file operations: create, delete, rename, copy and move, and their refusals."""

import json
import os
import unittest
from urllib.parse import urlencode

from .harness import ServiceTestCase, with_token

VAULT = "Kumulo Vault Store"
FORM = {"Content-Type": "application/x-www-form-urlencoded"}


class OperationsTest(ServiceTestCase):
    def setUp(self):
        super().setUp()
        self.make_file(f"{VAULT}/docs/a.txt", b"alpha")
        self.make_file(f"{VAULT}/docs/sub/b.txt", b"beta")
        os.makedirs(os.path.join(self.root, VAULT, "other"))

    def path_of(self, *names):
        path = "/"
        for name in names:
            items = self.get_json(with_token(f"/v1/folders{path}"))["result"]["items"]
            path = next(item["path"] for item in items if item["name"] == name)
        return path

    def on_disk(self, *names):
        return os.path.lexists(os.path.join(self.root, *names))

    def send_form(self, method, target, form, expected_status):
        status, _, body = self.request(method, with_token(target), body=urlencode(form),
                                       headers=FORM)
        self.assertEqual(status, expected_status, body)
        return json.loads(body)

    def test_create_folder_in_a_folder_and_at_the_root(self):
        docs = self.path_of(VAULT, "docs")
        reply = self.send_form("POST", f"/v1/folders{docs}", {"folder_name": "Nëw ✓"}, 200)
        self.assertEqual(reply["result"]["name"], "Nëw ✓")
        self.assertEqual(reply["result"]["path"], self.path_of(VAULT, "docs", "Nëw ✓"))
        self.assertTrue(os.path.isdir(os.path.join(self.root, VAULT, "docs", "Nëw ✓")))
        self.send_form("POST", "/v1/folders/", {"folder_name": "Top"}, 200)
        self.assertTrue(self.on_disk("Top"))
        self.assertEqual(self.log_entries()[-1]["form"], {"folder_name": "Top"})

    def test_create_folder_refusals(self):
        docs = self.path_of(VAULT, "docs")
        cases = [(docs, {"folder_name": "sub"}, 409), (docs, {"folder_name": ""}, 400),
                 (docs, {"folder_name": ".."}, 400), (docs, {"folder_name": "a/b"}, 400),
                 (docs, {}, 400), ("/bm9uZQ==", {"folder_name": "x"}, 404),
                 ("/", {"folder_name": ".mounts.json"}, 400)]
        for parent, form, status in cases:
            with self.subTest(parent=parent, form=form):
                reply = self.send_form("POST", f"/v1/folders{parent}", form, status)
                self.assertEqual(reply["error"]["code"], status)

    def test_delete_folder_with_content_and_file(self):
        self.send_form("DELETE", "/v1/files", {"path": self.path_of(VAULT, "docs", "a.txt")}, 200)
        self.assertFalse(self.on_disk(VAULT, "docs", "a.txt"))
        self.send_form("DELETE", "/v1/folders", {"path": self.path_of(VAULT, "docs")}, 200)
        self.assertFalse(self.on_disk(VAULT, "docs"))

    def test_delete_refusals(self):
        docs, a_txt = self.path_of(VAULT, "docs"), self.path_of(VAULT, "docs", "a.txt")
        cases = [("/v1/folders", a_txt, 400), ("/v1/files", docs, 400), ("/v1/folders", "/", 400),
                 ("/v1/files", docs + "/bm9uZQ==", 404), ("/v1/folders", "", 404)]
        for collection, path, status in cases:
            with self.subTest(collection=collection, path=path):
                self.send_form("DELETE", collection, {"path": path}, status)
        self.assertTrue(self.on_disk(VAULT, "docs", "a.txt"))

    def test_rename_folder_and_file(self):
        reply = self.send_form("POST", "/v1/files?operation=rename",
                               {"from": self.path_of(VAULT, "docs", "a.txt"), "filename": "z.txt"},
                               200)
        self.assertEqual(reply["result"]["name"], "z.txt")
        self.send_form("POST", "/v1/folders?operation=rename",
                       {"from": self.path_of(VAULT, "docs"), "filename": "papers"}, 200)
        self.assertTrue(self.on_disk(VAULT, "papers", "z.txt"))
        self.assertFalse(self.on_disk(VAULT, "docs"))

    def test_copy_and_move_into_another_folder(self):
        other = self.path_of(VAULT, "other")
        self.send_form("POST", "/v1/files?operation=copy",
                       {"from": self.path_of(VAULT, "docs", "a.txt"), "to": other,
                        "filename": "copy.txt"}, 200)
        self.send_form("POST", "/v1/folders?operation=move",
                       {"from": self.path_of(VAULT, "docs", "sub"), "to": other,
                        "filename": "moved"}, 200)
        self.send_form("POST", "/v1/folders?operation=copy",
                       {"from": self.path_of(VAULT, "docs"), "to": "/", "filename": "docs2"}, 200)
        self.assertTrue(self.on_disk(VAULT, "docs", "a.txt"))
        self.assertTrue(self.on_disk(VAULT, "other", "copy.txt"))
        self.assertTrue(self.on_disk(VAULT, "other", "moved", "b.txt"))
        self.assertFalse(self.on_disk(VAULT, "docs", "sub"))
        self.assertTrue(self.on_disk("docs2", "a.txt"))

    def test_rename_copy_move_refusals(self):
        docs, other = self.path_of(VAULT, "docs"), self.path_of(VAULT, "other")
        a_txt = self.path_of(VAULT, "docs", "a.txt")
        cases = [
            ("/v1/files?operation=rename", {"from": a_txt, "filename": "sub"}, 409),
            ("/v1/files?operation=rename", {"from": a_txt, "filename": "x\\y/z"}, 400),
            ("/v1/folders?operation=rename", {"from": "/", "filename": "x"}, 400),
            ("/v1/folders?operation=move", {"from": docs, "to": self.path_of(VAULT, "docs", "sub"),
                                            "filename": "loop"}, 400),
            ("/v1/files?operation=copy", {"from": a_txt, "to": "/bm9uZQ==", "filename": "a"}, 404),
            ("/v1/files?operation=copy", {"from": a_txt, "filename": "a"}, 400),
            ("/v1/files", {"from": a_txt, "to": other, "filename": "a"}, 400),
            ("/v1/files?operation=delete", {"from": a_txt, "to": other, "filename": "a"}, 400),
        ]
        for target, form, status in cases:
            with self.subTest(target=target, form=form):
                self.send_form("POST", target, form, status)
        self.assertTrue(self.on_disk(VAULT, "docs", "a.txt"))

    def test_operations_need_a_form_body_and_a_token(self):
        a_txt = self.path_of(VAULT, "docs", "a.txt")
        status, _, _ = self.request("DELETE", with_token("/v1/files"),
                                    body=json.dumps({"path": a_txt}),
                                    headers={"Content-Type": "application/json"})
        self.assertEqual(status, 400)
        status, _, _ = self.request("DELETE", "/v1/files", body=urlencode({"path": a_txt}),
                                    headers=FORM)
        self.assertEqual(status, 401)
        self.assertTrue(self.on_disk(VAULT, "docs", "a.txt"))


if __name__ == "__main__":
    unittest.main()
