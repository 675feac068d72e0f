"""The HTML of the sign-in pages. Every input element is written as one self-closing
`<input .../>` inside the page's single form, attribute values in double quotes."""

from html import escape

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"/><title>{title}</title></head>
<body>
{content}
</body></html>
"""


def page(title, content):
    return PAGE.format(title=escape(title), content=content).encode("utf-8")


def input_element(kind, name, value=""):
    return f'<input type="{kind}" name="{name}" value="{escape(value)}"/>'


def login_page(action, csrf, redirect_url, message=""):
    notice = f'<p class="error">{escape(message)}</p>\n' if message else ""
    form = "\n".join([
        f'<form method="post" action="{escape(action)}">',
        input_element("hidden", "csrf_token", csrf),
        input_element("hidden", "redirect", redirect_url),
        '<label>E-mail address ' + input_element("email", "user") + '</label>',
        '<label>Password ' + input_element("password", "password") + '</label>',
        input_element("submit", "login", "Sign in"),
        "</form>",
    ])
    return page("Sign in to Kumulo", f"<h1>Sign in to Kumulo</h1>\n{notice}{form}")


def confirm_page(action, request_id, user):
    content = "\n".join([
        "<h1>Confirm Account Access</h1>",
        f"<h2>KumuloDiff asks to use the Kumulo account {escape(user)}</h2>",
        "<ul>",
        "<li>See the names, sizes and times of your files and folders</li>",
        "<li>Download your files</li>",
        "<li>Create, rename, copy, move, upload and delete files and folders</li>",
        "</ul>",
        f'<form method="post" action="{escape(action)}">',
        input_element("hidden", "request", request_id),
        input_element("submit", "decision", "Allow"),
        input_element("submit", "decision", "Deny"),
        "</form>",
    ])
    return page("Confirm Account Access", content)


def message_page(title, text):
    return page(title, f"<h1>{escape(title)}</h1>\n<p>{escape(text)}</p>")
