"""Folder listings: plain, whole subtree, mount points, encoded paths and errors."""

import json
import os
import re
import unittest

from .harness import ServiceTestCase, with_token

VAULT = "Kumulo Vault Store"
IDENTIFIER_PATH = re.compile(r"(/[A-Za-z0-9_=-]+)+")
MTIME_NS = 1389744000123456789  # 2014-01-15 00:00:00.123456789 UTC


class ListingTest(ServiceTestCase):
    def setUp(self):
        super().setUp()
        for name in (f"{VAULT}/docs/a.txt", f"{VAULT}/docs/sub/b.txt", "Photos/2014/p.jpg",
                     "Other/x.txt"):
            os.utime(self.make_file(name, b"12345"), ns=(MTIME_NS, MTIME_NS))
        os.makedirs(os.path.join(self.root, VAULT, "empty"))
        with open(os.path.join(self.root, ".mounts.json"), "w") as mounts:
            json.dump({"Photos": "%%%HOME%%%/Kumulo/Photos", "Other": "/mnt/elsewhere"}, mounts)

    def items(self, encoded_path, deep=False):
        target = "/v1/folders" + encoded_path + ("?depth=0" if deep else "")
        return self.get_json(with_token(target))["result"]["items"]

    def path_of(self, *names):
        """Encoded path found by listing each level, as a client has to."""
        path = "/"
        for name in names:
            path = next(item["path"] for item in self.items(path) if item["name"] == name)
        return path

    def test_root_lists_top_level_items_with_their_mount_points(self):
        items = self.items("/")
        self.assertEqual([item["name"] for item in items], [VAULT, "Other", "Photos"])
        self.assertEqual([item.get("mount_point") for item in items],
                         ["%%%HOME%%%/Kumulo/Kumulo Vault Store", "/mnt/elsewhere",
                          "%%%HOME%%%/Kumulo/Photos"])
        for item in items:
            self.assertNotIn("id", item)
            self.assertEqual(item["size"], 0)
            self.assertRegex(item["path"], r"^/[A-Za-z0-9_=-]+$")

    def test_changed_mounts_file_is_read_again(self):
        mounts_path = os.path.join(self.root, ".mounts.json")
        with open(mounts_path + ".new", "w") as mounts:
            json.dump({VAULT: None, "Other": "%%%HOME%%%/Kumulo/Other"}, mounts)
        os.replace(mounts_path + ".new", mounts_path)
        items = self.items("/")
        self.assertEqual([item.get("mount_point") for item in items],
                         [None, "%%%HOME%%%/Kumulo/Other", None])
        os.unlink(mounts_path)
        self.assertEqual([item.get("mount_point") for item in self.items("/")],
                         ["%%%HOME%%%/Kumulo/Kumulo Vault Store", None, None])

    def test_file_entry_carries_id_size_and_times_in_whole_seconds(self):
        (item,) = [i for i in self.items(self.path_of(VAULT, "docs")) if i["name"] == "a.txt"]
        self.assertEqual(item["size"], 5)
        self.assertEqual(item["mtime"], MTIME_NS // 1_000_000_000 * 1000)
        for name in ("ctime", "birth_time"):
            self.assertIsInstance(item[name], int)
            self.assertEqual(item[name] % 1000, 0, name)
        self.assertRegex(item["id"], r"^[A-Za-z0-9_=-]+$")
        self.assertNotIn("mount_point", item)

    def test_millisecond_times_fault_keeps_the_milliseconds_of_listings(self):
        self.write_faults([{"match": {"path_prefix": "/v1/folders"}, "millisecond_times": True}])
        docs = self.path_of(VAULT, "docs")
        for deep in (False, True):
            with self.subTest(deep=deep):
                (item,) = [i for i in self.items(docs, deep) if i["name"] == "a.txt"]
                self.assertEqual(item["mtime"], MTIME_NS // 1_000_000)

    def test_deep_listing_puts_each_folder_before_its_content(self):
        vault = self.path_of(VAULT)
        items = self.items(vault, deep=True)
        self.assertEqual([item["name"] for item in items],
                         ["docs", "a.txt", "sub", "b.txt", "empty"])
        paths = {item["path"]: item for item in items}
        for item in items:
            self.assertTrue(IDENTIFIER_PATH.fullmatch(item["path"]), item["path"])
            parent = item["path"].rsplit("/", 1)[0]
            self.assertTrue(parent == vault or paths[parent]["name"] in ("docs", "sub"))
        self.assertEqual(len(self.items("/", deep=True)), 11)

    def test_reverse_entries_fault_puts_each_folder_after_its_content(self):
        self.write_faults([{"match": {"path_prefix": "/v1/folders"}, "reverse_entries": True}])
        cases = [("/", False, ["Photos", "Other", VAULT]),
                 (self.path_of(VAULT), True, ["empty", "b.txt", "sub", "a.txt", "docs"])]
        for path, deep, names in cases:
            with self.subTest(path=path, deep=deep):
                self.assertEqual([item["name"] for item in self.items(path, deep)], names)

    def test_depth_counts_levels(self):
        items = self.get_json(with_token("/v1/folders/?depth=2"))["result"]["items"]
        self.assertEqual(len(items), 7)
        for depth in ("all", "-1", "%C2%B2"):
            status, _, body = self.request("GET", with_token(f"/v1/folders/?depth={depth}"))
            self.assertEqual(status, 400, body)

    def test_paths_are_stable_and_names_may_be_any_unicode(self):
        name = "Ünïcødé 文件 😀 a+b=c.txt"
        self.make_file(f"{VAULT}/{name}", b"x")
        first, second = self.items(self.path_of(VAULT)), self.items(self.path_of(VAULT))
        self.assertEqual(first, second)
        self.assertIn(name, [item["name"] for item in first])

    def test_unknown_or_malformed_paths_are_404_with_json_error(self):
        docs = self.path_of(VAULT, "docs")
        file_path = self.path_of(VAULT, "docs", "a.txt")
        for encoded in ("/bm9uZQ==", "/not*an*identifier", docs + "/", "//", file_path,
                        "/Li4=", "/" + "Lm1vdW50cy5qc29u"):
            with self.subTest(encoded=encoded):
                status, _, body = self.request("GET", with_token("/v1/folders" + encoded))
                self.assertEqual(status, 404, body)
                self.assertEqual(json.loads(body)["error"]["code"], 404)

    def test_listing_without_valid_token_is_401(self):
        for target in ("/v1/folders/", "/v1/folders/?access_token=wrong",
                       "/v1/folders/?access_token="):
            with self.subTest(target=target):
                status, _, body = self.request("GET", target)
                self.assertEqual(status, 401)
                self.assertIn("error", json.loads(body))

    def test_folder_link_loop_is_listed_once(self):
        os.symlink(os.path.join(self.root, VAULT), os.path.join(self.root, VAULT, "docs", "loop"))
        names = [item["name"] for item in self.items(self.path_of(VAULT), deep=True)]
        self.assertEqual(names.count("loop"), 1)
        self.assertEqual(names.count("a.txt"), 1)


if __name__ == "__main__":
    unittest.main()
