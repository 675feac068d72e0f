"""Reading the form-encoded body of a folder or file operation."""

from urllib.parse import parse_qsl

FORM_TYPE = "application/x-www-form-urlencoded"


class FormError(Exception):
    """The body is not a form; the message says why."""


def read_form(request):
    """The form fields of the request body, name -> value (UTF-8 text).

    Raises FormError when the Content-Type is not a form or the body is not UTF-8."""
    content_type = (request.header("Content-Type") or "").split(";")[0].strip().lower()
    if content_type != FORM_TYPE:
        raise FormError(f"the body must be {FORM_TYPE}, not {content_type or 'absent'}")
    try:
        text = request.body.decode("ascii")
        return dict(parse_qsl(text, keep_blank_values=True, errors="strict"))
    except (UnicodeDecodeError, ValueError) as failure:
        raise FormError(f"the form cannot be read: {failure}") from failure


def required(form, *names):
    """The values of `names`, in order; raises FormError when one is missing."""
    missing = [name for name in names if name not in form]
    if missing:
        raise FormError(f"missing form field {', '.join(missing)}")
    return [form[name] for name in names]
