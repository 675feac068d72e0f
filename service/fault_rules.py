"""The rules of the fault plan: which plans are valid, which requests a rule matches, and how the
actions of the matching rules merge into the `Actions` of a request.

A rule is a JSON object with an optional "match" ({"method", "path_prefix" on the decoded path
without query, "headers": {name: value prefix}}), an optional "count" (the rule applies to the
next n matching requests; absent means always) and one or more actions of `fault_actions`.
"""

from .fault_actions import CONNECTION_ACTIONS, KNOWN_ACTIONS, REQUEST_ACTIONS, Actions, is_number

RULE_KEYS = {"match", "count"}  # besides the actions
MATCH_KEYS = {"method", "path_prefix", "headers"}


def validated(rules):
    """`rules` when they are a valid plan; raises ValueError saying what is wrong."""
    if not isinstance(rules, list):
        raise ValueError("the fault plan must be a JSON list of rules")
    for rule in rules:
        if not isinstance(rule, dict) or not rule.keys() & KNOWN_ACTIONS:
            raise ValueError(f"rule {rule!r} has no action")
        unknown = rule.keys() - KNOWN_ACTIONS - RULE_KEYS
        if unknown:
            raise ValueError(f"rule {rule!r} has unknown keys {sorted(unknown)}")
        wrong = [key for key, value in rule.items() if not value_fits(key, value)]
        if wrong:
            raise ValueError(f"rule {rule!r} has values of the wrong kind for {wrong}")
    return rules


def value_fits(key, value):
    if key in KNOWN_ACTIONS:
        return KNOWN_ACTIONS[key].fits(value)
    if key == "count":
        return is_number(value)
    return is_match(value)


def is_match(value):
    return (isinstance(value, dict) and set(value) <= MATCH_KEYS
            and all(isinstance(value.get(key, ""), str) for key in ("method", "path_prefix"))
            and isinstance(value.get("headers", {}), dict)
            and all(isinstance(text, str) for text in value.get("headers", {}).values()))


def rule_matches(match, request):
    if "method" in match and match["method"] != request.method:
        return False
    if not request.path.startswith(match.get("path_prefix", "")):
        return False
    for name, prefix in match.get("headers", {}).items():
        value = request.header(name)
        if value is None or not value.startswith(prefix):
            return False
    return True


def merged_actions(rules, request):
    """The actions of every rule that matches `request` and still has a count left, using up one
    count of each; where two rules set the same action, the earlier rule wins."""
    values = {}
    for rule in rules:
        if rule.get("count", 1) > 0 and rule_matches(rule.get("match", {}), request):
            if "count" in rule:
                rule["count"] -= 1
            for name, value in rule.items():
                if name in REQUEST_ACTIONS:
                    values.setdefault(name, value)
    return Actions.of(values)


def connection_limit(rules):
    """The "max_connections" of the first rule that holds one, whatever its match and count,
    or None."""
    limit = CONNECTION_ACTIONS["max_connections"]
    return next((limit.read(rule["max_connections"]) for rule in rules
                 if "max_connections" in rule), None)
