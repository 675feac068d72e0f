"""The account: a directory on disk whose top-level entries are the account's top-level items.

Items are named on the wire by encoded paths: "/" followed by one identifier per level, each the
URL-safe Base64 form of the UTF-8 name, so an identifier stays the same while its item keeps its
name and place. A file's "id" is the same Base64 form of its whole path below the root. The file
`.mounts.json` in the root maps top-level folder names to their "mount_point" (null removes one);
it and the partial files of running uploads are not items. Methods never raise for bad input:
they answer None. Safe to use from every thread.
"""

import base64
import binascii
import json
import os
import re
import sys
import threading

VAULT_STORE = "Kumulo Vault Store"
MOUNTS_FILE = ".mounts.json"
UPLOAD_PREFIX = ".upload-"
DEFAULT_MOUNTS = {VAULT_STORE: "%%%HOME%%%/Kumulo/Kumulo Vault Store"}
IDENTIFIER = re.compile(r"[A-Za-z0-9_=-]+")
URL_SAFE = bytes.maketrans(b"+/", b"-_")


def encode_name(name):
    return encode_bytes(os.fsencode(name))


def encode_bytes(raw):
    """URL-safe Base64 of `raw`, padded with "=": the alphabet of identifiers."""
    return binascii.b2a_base64(raw, newline=False).translate(URL_SAFE).decode("ascii")


def decode_identifier(identifier):
    """The text an identifier stands for, or None when it is not one that this service issues."""
    if not IDENTIFIER.fullmatch(identifier):
        return None
    try:
        raw = base64.urlsafe_b64decode(identifier)
    except (binascii.Error, ValueError):
        return None
    if encode_bytes(raw) != identifier:
        return None
    return os.fsdecode(raw)


def valid_name(name):
    return bool(name) and name not in (".", "..") and "/" not in name and "\0" not in name


class Account:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        self._mounts_lock = threading.Lock()
        self._mounts_stamp = None
        self._mounts = dict(DEFAULT_MOUNTS)

    def names_of(self, encoded_path):
        """The names along an encoded path ("/" gives []), or None when it is malformed."""
        if encoded_path == "/":
            return []
        if not encoded_path.startswith("/"):
            return None
        names = [decode_identifier(part) for part in encoded_path[1:].split("/")]
        if not all(name is not None and valid_name(name) for name in names):
            return None
        return None if self.is_hidden(names) else names

    def disk_path(self, names):
        return os.path.join(self.root, *names)

    def folder(self, encoded_path):
        """(names, disk path) of an existing folder, or None."""
        names = self.names_of(encoded_path)
        if names is None or not os.path.isdir(self.disk_path(names)):
            return None
        return names, self.disk_path(names)

    def item(self, encoded_path):
        """(names, disk path) of an existing file or folder other than the root, or None."""
        names = self.names_of(encoded_path)
        if not names or not os.path.lexists(self.disk_path(names)):
            return None
        return names, self.disk_path(names)

    def file_by_id(self, file_id):
        """(names, disk path) of the regular file that `file_id` names, or None."""
        text = decode_identifier(file_id)
        if text is None:
            return None
        names = text.split("/")
        if not all(valid_name(name) for name in names) or self.is_hidden(names):
            return None
        path = self.disk_path(names)
        return (names, path) if os.path.isfile(path) else None

    @staticmethod
    def encoded_path(names):
        return "/" + "/".join(encode_name(name) for name in names) if names else "/"

    @staticmethod
    def is_hidden_entry(at_top, name):
        """Whether a directory entry is the service's own file rather than an item."""
        return (at_top and name == MOUNTS_FILE) or name.startswith(UPLOAD_PREFIX)

    @staticmethod
    def is_hidden(names):
        return any(Account.is_hidden_entry(i == 0, name) for i, name in enumerate(names))

    def mount_points(self):
        """Top-level folder name -> mount point, read again whenever `.mounts.json` changes."""
        path = os.path.join(self.root, MOUNTS_FILE)
        with self._mounts_lock:
            try:
                info = os.stat(path)
                stamp = (info.st_mtime_ns, info.st_size, info.st_ino)
            except FileNotFoundError:
                stamp = None
            if stamp != self._mounts_stamp:
                self._mounts = self._read_mounts(path) if stamp else dict(DEFAULT_MOUNTS)
                self._mounts_stamp = stamp
            return self._mounts

    @staticmethod
    def _read_mounts(path):
        """The mounts of the file; one that cannot be read leaves the default, with a message."""
        mounts = dict(DEFAULT_MOUNTS)
        try:
            with open(path, encoding="utf-8") as stream:
                listed = json.load(stream)
            if not isinstance(listed, dict):
                raise ValueError("not a JSON object")
            mounts.update(listed)
        except (OSError, ValueError) as failure:
            print(f"{path} not used: {failure}", file=sys.stderr, flush=True)
        return {name: point for name, point in mounts.items() if isinstance(point, str) and point}
