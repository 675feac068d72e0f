from wire import error_reply


def upload(account, request, folder):
    return error_reply(501, "not yet")
