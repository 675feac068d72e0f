"""The fault plan in-process: which plans are valid and why not, which requests a rule matches,
counts, the merging of the matching rules' actions, and the file read again when it changes."""

import contextlib
import io
import json
import os
import shutil
import tempfile
import unittest

from ..fault_rules import connection_limit, merged_actions, rule_matches, validated
from ..faults import FaultPlan
from ..wire import read_request_head
from .harness import raw_request


def request(method="GET", target="/v1/folders/", headers=()):
    return read_request_head(io.BytesIO(raw_request(method, target, headers)))


class ValidationTest(unittest.TestCase):
    def test_plans_of_every_kind_of_value_are_accepted(self):
        plans = [
            [],
            [{"status": 503}],
            [{"match": {"method": "GET", "path_prefix": "/v1/files/",
                        "headers": {"Range": "bytes=0-"}}, "count": 2, "partial_body": 10}],
            [{"match": {}, "count": 0, "stall_seconds": 0.5, "close": False}],
            [{"raw_reply": "HTTP/1.1 20\r\n", "body_base64": "AAE="}],
            [{"max_connections": 2}],
        ]
        for plan in plans:
            with self.subTest(plan=plan):
                self.assertIs(validated(plan), plan)

    def test_refused_plans_say_why(self):
        cases = [
            ({"status": 503}, "the fault plan must be a JSON list of rules"),
            ([5], "has no action"),
            ([{"match": {"method": "GET"}, "count": 1}], "has no action"),
            ([{"status": 503, "stall": 1}], "has unknown keys ['stall']"),
            ([{"status": "503"}], "of the wrong kind for ['status']"),
            ([{"status": True}], "of the wrong kind for ['status']"),
            ([{"close": 1}], "of the wrong kind for ['close']"),
            ([{"body": 5, "add_header": None}], "of the wrong kind for ['body', 'add_header']"),
            ([{"body_base64": "not Base64!"}], "of the wrong kind for ['body_base64']"),
            ([{"close": True, "count": "2"}], "of the wrong kind for ['count']"),
            ([{"match": {"path": "/"}, "close": True}], "of the wrong kind for ['match']"),
            ([{"match": {"method": 1}, "close": True}], "of the wrong kind for ['match']"),
            ([{"match": {"headers": {"Range": 0}}, "close": True}],
             "of the wrong kind for ['match']"),
            ([{"match": {"headers": ["Range"]}, "close": True}],
             "of the wrong kind for ['match']"),
        ]
        for plan, reason in cases:
            with self.subTest(plan=plan):
                with self.assertRaises(ValueError) as refusal:
                    validated(plan)
                self.assertIn(reason, str(refusal.exception))


class MatchTest(unittest.TestCase):
    def test_method_decoded_path_prefix_and_header_prefixes_must_all_match(self):
        ranged = request("GET", "/v1/files/a%20b/?access_token=t", [("range", "bytes=0-99")])
        cases = [
            ({}, True),
            ({"method": "GET"}, True),
            ({"method": "get"}, False),
            ({"path_prefix": "/v1/files/a b/"}, True),
            ({"path_prefix": "/v1/files/a%20b"}, False),
            ({"path_prefix": "/v1/files/a b/?access"}, False),
            ({"headers": {"Range": "bytes=0-"}}, True),
            ({"headers": {"RANGE": ""}}, True),
            ({"headers": {"Range": "bytes=1"}}, False),
            ({"headers": {"Expect": ""}}, False),
            ({"method": "GET", "path_prefix": "/v1/folders"}, False),
        ]
        for match, matches in cases:
            with self.subTest(match=match):
                self.assertIs(rule_matches(match, ranged), matches)


class MergeTest(unittest.TestCase):
    def test_count_limits_a_rule_to_the_next_matching_requests(self):
        rules = [{"match": {"path_prefix": "/v1/user"}, "count": 2, "status": 503},
                 {"match": {"path_prefix": "/v1/files"}, "count": 0, "status": 500},
                 {"match": {"path_prefix": "/v1/files"}, "close": True}]
        targets = ["/v1/folders/", "/v1/user/profile", "/v1/files/x/", "/v1/user/profile",
                   "/v1/user/profile", "/v1/files/x/"]
        seen = [(actions.status, actions.close)
                for actions in (merged_actions(rules, request(target=t)) for t in targets)]
        self.assertEqual(seen, [(None, False), (503, False), (None, True), (503, False),
                                (None, False), (None, True)])

    def test_earlier_rule_wins_and_every_matching_rule_uses_a_count(self):
        rules = [{"count": 1, "status": 503, "stall_seconds": 2},
                 {"count": 1, "status": 500},
                 {"status": 502, "close": True}]
        first, second = (merged_actions(rules, request()) for _ in range(2))
        self.assertEqual((first.status, first.stall_seconds, first.close), (503, 2.0, True))
        self.assertEqual(first.acted, ("close", "stall_seconds", "status"))
        self.assertEqual((second.status, second.stall_seconds, second.acted),
                         (502, 0, ("close", "status")), "the rule that lost used its count")

    def test_values_are_read_as_their_kind_and_unset_actions_keep_their_defaults(self):
        actions = merged_actions([{"chunked": 300.9, "rate_bytes_per_second": 5,
                                   "ignore_range": False}], request())
        self.assertEqual((actions.chunked, type(actions.chunked)), (300, int))
        self.assertEqual((actions.rate_bytes_per_second, type(actions.rate_bytes_per_second)),
                         (5.0, float))
        self.assertEqual(actions.acted, ("chunked", "ignore_range", "rate_bytes_per_second"))
        self.assertEqual((actions.status, actions.body, actions.idle_close_seconds,
                          actions.shift_range, actions.wait_for_answers, actions.close),
                         (None, None, None, 0, 0, False))

    def test_max_connections_acts_on_connections_whatever_the_rule_matches(self):
        rules = [{"match": {"path_prefix": "/nowhere"}, "count": 0, "max_connections": 2.0},
                 {"max_connections": 3, "status": 503}]
        actions = merged_actions(rules, request())
        self.assertEqual((actions.status, actions.acted), (503, ("status",)))
        self.assertEqual(connection_limit(rules), 2)
        self.assertIsNone(connection_limit([{"status": 503}]))


class PlanFileTest(unittest.TestCase):
    def setUp(self):
        folder = tempfile.mkdtemp(prefix="kumulo-plan-")
        self.addCleanup(shutil.rmtree, folder, True)
        self.path = os.path.join(folder, "faults.json")
        self.plan = FaultPlan(self.path)

    def write(self, text):
        with open(self.path + ".new", "w", encoding="utf-8") as stream:
            stream.write(text)
        os.replace(self.path + ".new", self.path)

    def statuses(self, times):
        return [self.plan.actions_for(request()).status for _ in range(times)]

    def test_a_plan_read_again_restarts_its_counts_and_a_broken_one_is_not_used(self):
        self.assertEqual(self.statuses(1), [None])
        rules = json.dumps([{"count": 1, "status": 503}])
        self.write(rules)
        self.assertEqual(self.statuses(2), [503, None])
        self.write(rules)
        self.assertEqual(self.statuses(2), [503, None])
        self.write(json.dumps([{"status": 429}]))
        self.assertEqual(self.statuses(1), [429])
        errors = io.StringIO()
        with contextlib.redirect_stderr(errors):
            self.write('[{"status": 503')
            self.assertEqual(self.statuses(1), [429])
        self.assertIn(f"fault plan {self.path} not used:", errors.getvalue())
        os.unlink(self.path)
        self.assertEqual(self.statuses(1), [None])

    def test_without_a_plan_file_nothing_acts(self):
        actions = FaultPlan(None).actions_for(request())
        self.assertEqual((actions.acted, actions.status), ((), None))
        self.assertIsNone(FaultPlan(None).connection_limit()[0])


if __name__ == "__main__":
    unittest.main()
