"""Folder listings: {"result": {"items": [...]}} for one folder or for its whole subtree.

Each entry carries "name", "path" (encoded), "id" (files only), "mount_point" (top-level folders
that have one), "size" (0 for folders) and "mtime", "ctime", "birth_time" in milliseconds since
1970. A whole-subtree listing puts every folder before its content; entries of one folder are in
name order. Links are followed, a folder already on the walked path is not entered again, and
entries that are neither files nor folders are left out.
"""

import os
import stat

from account import Account, display_name, encode_name
from wire import error_reply, json_reply


def list_folder(account, request, encoded_path):
    """Answers a listing request; "depth" 0 means the whole subtree, n > 0 that many levels."""
    depth_text = request.query.get("depth", "1")
    if not depth_text.isdigit():
        return error_reply(400, f"depth {depth_text!r} is not a whole number")
    found = account.folder(encoded_path)
    if found is None:
        return error_reply(404, f"no folder at {encoded_path}")
    names, path = found
    items = []
    walker = SubtreeWalker(account, int(depth_text), items)
    walker.walk(names, encoded_path.rstrip("/"), path, 1, {same_file_key(os.stat(path))})
    return json_reply(200, {"result": {"items": items}})


def same_file_key(info):
    return info.st_dev, info.st_ino


def milliseconds(nanoseconds):
    return nanoseconds // 1_000_000


def item_entry(names, encoded_path, info, mount_point):
    is_folder = stat.S_ISDIR(info.st_mode)
    entry = {"name": display_name(names[-1]), "path": encoded_path}
    if not is_folder:
        entry["id"] = Account.file_id(names)
    if mount_point:
        entry["mount_point"] = mount_point
    birth = getattr(info, "st_birthtime", None)
    birth_ms = int(birth * 1000) if birth else milliseconds(min(info.st_mtime_ns, info.st_ctime_ns))
    entry.update(size=0 if is_folder else info.st_size, mtime=milliseconds(info.st_mtime_ns),
                 ctime=milliseconds(info.st_ctime_ns), birth_time=birth_ms)
    return entry


class SubtreeWalker:
    def __init__(self, account, depth, items):
        self.account = account
        self.depth = depth
        self.items = items
        self.mounts = account.mount_points()

    def walk(self, names, encoded_prefix, path, level, ancestors):
        """Appends the entries below `path`; `encoded_prefix` is its encoded path without a
        trailing "/" (empty for the root)."""
        for name, info in self.children(names, path):
            child, child_encoded = names + [name], encoded_prefix + "/" + encode_name(name)
            mount = self.mounts.get(name) if not names and stat.S_ISDIR(info.st_mode) else None
            self.items.append(item_entry(child, child_encoded, info, mount))
            key = same_file_key(info)
            if stat.S_ISDIR(info.st_mode) and self.goes_deeper(level) and key not in ancestors:
                self.walk(child, child_encoded, os.path.join(path, name), level + 1,
                          ancestors | {key})

    def goes_deeper(self, level):
        return self.depth == 0 or level < self.depth

    def children(self, names, path):
        try:
            with os.scandir(path) as entries:
                found = sorted(entries, key=lambda entry: entry.name)
        except OSError:
            return
        for entry in found:
            if self.account.is_hidden(names + [entry.name]):
                continue
            try:
                info = entry.stat()
            except OSError:
                continue
            if stat.S_ISDIR(info.st_mode) or stat.S_ISREG(info.st_mode):
                yield entry.name, info


def entry_for(account, names):
    """The listing entry of the item at `names`, as its folder's listing shows it."""
    info = os.stat(account.disk_path(names))
    mount = account.mount_points().get(names[0]) if len(names) == 1 else None
    return item_entry(names, Account.encoded_path(names), info,
                      mount if stat.S_ISDIR(info.st_mode) else None)
