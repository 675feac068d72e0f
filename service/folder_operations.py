"""Folder and file operations: create a folder; delete, rename, copy or move a folder or file.

Items are named by encoded paths in the form body ("path", "from", "to") and new names by
"filename" or "folder_name". The collection addressed (/v1/folders or /v1/files, the path
parameter "collection") must match the item's kind; a new folder goes into the folder at the
path parameter "folder". Replies: 200 with {"result": entry} (an empty object for a delete),
404 for an unknown item or folder, 400 for a bad request or name, 409 when the new name is
taken.
"""

import os
import shutil

from .account import valid_name
from .form_body import FormError, read_form, required
from .listing import entry_for
from .wire import error_reply, json_reply

FOLDERS = "/v1/folders"


class Refusal(Exception):
    def __init__(self, status, message):
        super().__init__(message)
        self.status = status


def answered(operation):
    """Runs an operation and turns its refusals and disk errors into error replies."""
    def run(*arguments):
        try:
            return operation(*arguments)
        except FormError as failure:
            return error_reply(400, str(failure))
        except Refusal as refusal:
            return error_reply(refusal.status, str(refusal))
        except OSError as failure:
            return error_reply(500, f"{failure.strerror or failure}")
    return run


@answered
def create_folder(service, request, actions):
    account = service.account
    (name,) = required(read_form(request), "folder_name")
    parent = existing_folder(account, request.path_parameters["folder"])
    check_new_name(account, parent, name)
    os.mkdir(account.disk_path(parent + [name]))
    return json_reply(200, {"result": entry_for(account, parent + [name])})


@answered
def delete_item(service, request, actions):
    account, collection = service.account, request.path_parameters["collection"]
    (path,) = required(read_form(request), "path")
    names = existing_item(account, path, collection)
    disk_path = account.disk_path(names)
    if collection == FOLDERS:
        shutil.rmtree(disk_path)
    else:
        os.unlink(disk_path)
    return json_reply(200, {"result": {}})


@answered
def operate(service, request, actions):
    account, collection = service.account, request.path_parameters["collection"]
    operation = request.query.get("operation")
    form = read_form(request)
    if operation == "rename":
        source, name = required(form, "from", "filename")
        names = existing_item(account, source, collection)
        destination = names[:-1] + [name]
        if destination == names:
            return json_reply(200, {"result": entry_for(account, names)})
        check_new_name(account, names[:-1], name)
        os.rename(account.disk_path(names), account.disk_path(destination))
    elif operation in ("copy", "move"):
        source, target, name = required(form, "from", "to", "filename")
        names = existing_item(account, source, collection)
        destination = existing_folder(account, target) + [name]
        if destination[:len(names)] == names:
            raise Refusal(400, "a folder cannot go into itself")
        check_new_name(account, destination[:-1], name)
        transfer = copy_item if operation == "copy" else shutil.move
        transfer(account.disk_path(names), account.disk_path(destination))
    else:
        raise Refusal(400, f"operation must be rename, copy or move, not {operation!r}")
    return json_reply(200, {"result": entry_for(account, destination)})


def copy_item(source, destination):
    if os.path.isdir(source):
        shutil.copytree(source, destination)
    else:
        shutil.copy2(source, destination)


def existing_folder(account, encoded_path):
    found = account.folder(encoded_path)
    if found is None:
        raise Refusal(404, f"no folder at {encoded_path}")
    return found[0]


def existing_item(account, encoded_path, collection):
    """Names of the folder (in /v1/folders) or file (in /v1/files) at `encoded_path`."""
    if encoded_path == "/":
        raise Refusal(400, "the root cannot be changed")
    found = account.item(encoded_path)
    if found is None:
        raise Refusal(404, f"no item at {encoded_path}")
    names, disk_path = found
    if os.path.isdir(disk_path) != (collection == FOLDERS):
        kind = "folder" if collection == FOLDERS else "file"
        raise Refusal(400, f"{encoded_path} is not a {kind}")
    return names


def check_new_name(account, parent, name):
    if not valid_name(name) or account.is_hidden(parent + [name]):
        raise Refusal(400, f"{name!r} cannot be used as a name")
    if os.path.lexists(account.disk_path(parent + [name])):
        raise Refusal(409, f"{name!r} exists already")
