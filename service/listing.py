"""Folder listings: {"result": {"items": [...]}} for one folder or for its whole subtree.

Each entry carries "name", "path" (encoded), "id" (files only), "mount_point" (top-level folders
that have one), "size" (0 for folders) and "mtime", "ctime", "birth_time" in milliseconds since
1970, whole seconds as the real service states them (a multiple of 1000) unless the fault
"millisecond_times" asks for the milliseconds of the disk's times. A whole-subtree listing puts every folder before its content; entries of one folder are in
name order. The fault "reverse_entries" states the entries in the reverse order, every folder
after its content. Links are followed, a folder already on the walked path is not entered again,
and entries that are neither files nor folders are left out. Entries are written as JSON text
directly, because a listing may hold hundreds of thousands of them.
"""

import json
import os
import stat
from operator import attrgetter
from json.encoder import encode_basestring as json_text

from .account import Account, encode_bytes
from .wire import Response, error_reply

JSON_TYPE = ("Content-Type", "application/json; charset=utf-8")
# Where the system keeps no creation time, the older of modification and change time stands in.
HAS_BIRTH_TIME = hasattr(os.stat_result, "st_birthtime")


def list_folder(service, request, actions):
    """Answers a listing of the folder at the path parameter "folder"; "depth" 0 means the whole
    subtree, n > 0 that many levels."""
    account, encoded_path = service.account, request.path_parameters["folder"]
    depth_text = request.query.get("depth", "1")
    if not (depth_text.isascii() and depth_text.isdigit()):
        return error_reply(400, f"depth {depth_text!r} is not a whole number")
    found = account.folder(encoded_path)
    if found is None:
        return error_reply(404, f"no folder at {encoded_path}")
    names, path = found
    walker = SubtreeWalker(account, int(depth_text), actions.millisecond_times)
    prefix = b"/".join(os.fsencode(name) for name in names)
    walker.walk(names, encoded_path.rstrip("/"), prefix, path, 1, {same_file(os.stat(path))})
    if actions.reverse_entries:
        walker.items.reverse()
    body = '{"result": {"items": [' + ", ".join(walker.items) + "]}}"
    return Response(200, [JSON_TYPE], body.encode("utf-8"))


def same_file(info):
    return info.st_dev, info.st_ino


def milliseconds(nanoseconds, exact):
    """Milliseconds since 1970, cut to whole seconds unless `exact`."""
    unit = 1_000_000 if exact else 1_000_000_000
    return nanoseconds // unit * (unit // 1_000_000)


def display_name(name):
    """The name as JSON text; bytes of a disk name that are not UTF-8 become U+FFFD."""
    if not name.isascii():
        try:
            name.encode("utf-8")
        except UnicodeEncodeError:
            name = os.fsencode(name).decode("utf-8", "replace")
    return json_text(name)


def entry_json(name, encoded_path, relative_bytes, info, mount_point, exact_times=False):
    """One listing entry as JSON text; `relative_bytes` is the item's path below the root;
    `exact_times` keeps the milliseconds of its times."""
    is_folder = stat.S_ISDIR(info.st_mode)
    parts = [f'{{"name": {display_name(name)}, "path": "{encoded_path}"']
    if not is_folder:
        parts.append(f', "id": "{encode_bytes(relative_bytes)}"')
    if mount_point:
        parts.append(f', "mount_point": {json_text(mount_point)}')
    birth_ns = (int(info.st_birthtime * 1e9) if HAS_BIRTH_TIME
                else min(info.st_mtime_ns, info.st_ctime_ns))
    mtime, ctime, birth_time = (milliseconds(ns, exact_times)
                                for ns in (info.st_mtime_ns, info.st_ctime_ns, birth_ns))
    parts.append(f', "size": {0 if is_folder else info.st_size}, "mtime": {mtime}, '
                 f'"ctime": {ctime}, "birth_time": {birth_time}}}')
    return "".join(parts)


def entry_for(account, names):
    """The listing entry of the item at `names`, as its folder's listing shows it."""
    info = os.stat(account.disk_path(names))
    mount = account.mount_points().get(names[0]) if len(names) == 1 else None
    relative = b"/".join(os.fsencode(name) for name in names)
    return json.loads(entry_json(names[-1], Account.encoded_path(names), relative, info,
                                 mount if stat.S_ISDIR(info.st_mode) else None))


class SubtreeWalker:
    def __init__(self, account, depth, exact_times):
        self.account = account
        self.depth = depth
        self.exact_times = exact_times
        self.items = []
        self.mounts = account.mount_points()

    def walk(self, names, encoded_prefix, relative_prefix, path, level, ancestors):
        """Appends the entries below `path`. `encoded_prefix` is its encoded path without a
        trailing "/" and `relative_prefix` its path below the root, both empty for the root."""
        for name, info in self.children(names, path):
            raw = os.fsencode(name)
            child_encoded = encoded_prefix + "/" + encode_bytes(raw)
            child_relative = relative_prefix + b"/" + raw if relative_prefix else raw
            is_folder = stat.S_ISDIR(info.st_mode)
            mount = self.mounts.get(name) if not names and is_folder else None
            self.items.append(entry_json(name, child_encoded, child_relative, info, mount,
                                         self.exact_times))
            if is_folder and self.goes_deeper(level) and same_file(info) not in ancestors:
                self.walk(names + [name], child_encoded, child_relative,
                          os.path.join(path, name), level + 1, ancestors | {same_file(info)})

    def goes_deeper(self, level):
        return self.depth == 0 or level < self.depth

    def children(self, names, path):
        try:
            with os.scandir(path) as entries:
                found = sorted(entries, key=attrgetter("name"))
        except OSError:
            return
        at_top = not names
        for entry in found:
            if entry.name.startswith(".") and Account.is_hidden_entry(at_top, entry.name):
                continue
            try:
                info = entry.stat()
            except OSError:
                continue
            if stat.S_ISDIR(info.st_mode) or stat.S_ISREG(info.st_mode):
                yield entry.name, info
