"""Ranged and whole-file downloads, over http.client and curl."""

import os
import subprocess
import unittest

from .harness import ServiceTestCase, with_token

CONTENT = bytes(range(256)) * 40  # 10240 bytes
SIZE = len(CONTENT)


class DownloadTest(ServiceTestCase):
    def setUp(self):
        super().setUp()
        self.make_file("Kumulo Vault Store/data.bin", CONTENT)
        items = self.get_json(with_token("/v1/folders/?depth=0"))["result"]["items"]
        file_id = next(item["id"] for item in items if item["name"] == "data.bin")
        self.target = with_token("/v1/files/" + file_id.replace("=", "%3D") + "/")

    def test_ranges_answer_206_with_exactly_those_bytes(self):
        cases = [("bytes=0-99", 0, 100), ("bytes=100-10239", 100, SIZE - 100),
                 ("bytes=10239-10239", SIZE - 1, 1), ("bytes=10000-", 10000, SIZE - 10000),
                 ("bytes=-40", SIZE - 40, 40), ("bytes=5000-99999", 5000, SIZE - 5000)]
        connection = self.connect()
        for range_value, first, length in cases:
            with self.subTest(range=range_value):
                status, headers, body = self.request("GET", self.target,
                                                     headers={"Range": range_value},
                                                     connection=connection)
                self.assertEqual(status, 206)
                self.assertEqual(body, CONTENT[first:first + length])
                self.assertEqual(headers["Content-Length"], str(length))
                self.assertEqual(headers["Content-Range"],
                                 f"bytes {first}-{first + length - 1}/{SIZE}")
        connection.close()
        self.assertEqual({entry["connection"] for entry in self.log_entries()[1:]}, {2})

    def test_without_range_the_whole_file_comes_with_200(self):
        status, headers, body = self.request("GET", self.target)
        self.assertEqual((status, body), (200, CONTENT))
        self.assertEqual(headers["Content-Length"], str(SIZE))

    def test_unsatisfiable_or_malformed_ranges_are_416(self):
        for range_value in ("bytes=10240-10300", "bytes=50-10", "bytes=0-1,5-6", "items=0-1",
                            "bytes=-0", "bytes=-"):
            with self.subTest(range=range_value):
                status, headers, _ = self.request("GET", self.target,
                                                  headers={"Range": range_value})
                self.assertEqual(status, 416)
                self.assertEqual(headers["Content-Range"], f"bytes */{SIZE}")

    def test_unknown_or_malformed_ids_are_404(self):
        for file_id in ("bm9uZQ%3D%3D", "a+b", "Li4vZXRj", "S3VtdWxvIFZhdWx0IFN0b3Jl"):
            with self.subTest(file_id=file_id):
                status, _, _ = self.request("GET", with_token(f"/v1/files/{file_id}/"))
                self.assertEqual(status, 404)

    def test_download_without_valid_token_is_401(self):
        status, _, _ = self.request("GET", self.target.split("?")[0] + "?access_token=nope")
        self.assertEqual(status, 401)

    def test_curl_fetches_parallel_ranges_of_a_larger_file(self):
        big = os.urandom(3 * 1024 * 1024 + 17)
        self.make_file("Kumulo Vault Store/big.bin", big)
        items = self.get_json(with_token("/v1/folders/?depth=0"))["result"]["items"]
        file_id = next(item["id"] for item in items if item["name"] == "big.bin")
        url = self.url(with_token(f"/v1/files/{file_id}/"))
        half = len(big) // 2
        outputs = [os.path.join(self.work, name) for name in ("first", "second")]
        ranges = (f"0-{half - 1}", f"{half}-")
        processes = [subprocess.Popen(["curl", "-sS", "--cacert", self.ca, "-r", span, url,
                                       "-o", output])
                     for span, output in zip(ranges, outputs)]
        self.assertEqual([process.wait(60) for process in processes], [0, 0])
        with open(outputs[0], "rb") as first, open(outputs[1], "rb") as second:
            self.assertEqual(first.read() + second.read(), big)


if __name__ == "__main__":
    unittest.main()
