from wire import error_reply


class SignInState:
    def __init__(self, skip_confirm, http_location):
        pass


def login_page(service, request, faults):
    return error_reply(501, "not yet")


login_post = confirm_page = confirm_post = grant = accessing_page = login_page
