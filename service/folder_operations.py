from wire import error_reply


def create_folder(account, request, encoded_path):
    return error_reply(501, "not yet")


def delete_item(account, request, collection):
    return error_reply(501, "not yet")


def operate(account, request, collection):
    return error_reply(501, "not yet")
