"""Service settings: the client identity, the redirect URL and the demo account.

The C++ build writes these values to `kumulo_settings.json`; the service reads that file when it
is given, so that it accepts exactly the client identity that the library was built with.
Without it the values of the default build apply.
"""

import json
from dataclasses import dataclass

DEFAULT_CLIENT_ID = "5e1f0c3a"
DEFAULT_CLIENT_SECRET = "9d2b7e4c1a8f6053b4e9d7c2a1f08e36"
DEFAULT_REDIRECT_URL = "https://localhost:47443/v1/oauth2/accessing"
DEFAULT_USER = "demo@kumulo.example"
DEFAULT_PASSWORD = "kumulo-demo"
DEFAULT_PUBLIC_HOST = "localhost"


@dataclass
class Settings:
    public_host: str = DEFAULT_PUBLIC_HOST
    port: int | None = None
    client_id: str = DEFAULT_CLIENT_ID
    client_secret: str = DEFAULT_CLIENT_SECRET
    redirect_url: str = DEFAULT_REDIRECT_URL
    ca_cert: str | None = None
    server_cert: str | None = None
    server_key: str | None = None
    user: str = DEFAULT_USER
    password: str = DEFAULT_PASSWORD


def load_settings(path):
    """Returns the settings of the build file at `path`, or the defaults when `path` is None.

    Raises OSError or ValueError when the file cannot be read or is not a JSON object."""
    settings = Settings()
    if path is None:
        return settings
    with open(path, encoding="utf-8") as stream:
        values = json.load(stream)
    if not isinstance(values, dict):
        raise ValueError(f"{path}: the settings must be a JSON object")
    settings.public_host = values.get("host", settings.public_host)
    settings.port = values.get("port")
    settings.client_id = values.get("client_id", settings.client_id)
    settings.client_secret = values.get("client_secret", settings.client_secret)
    settings.redirect_url = values.get("redirect_url", settings.redirect_url)
    settings.ca_cert = values.get("ca_cert")
    settings.server_cert = values.get("server_cert")
    settings.server_key = values.get("server_key")
    return settings
