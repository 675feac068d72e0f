# Settings of the build: where the service is, how the client proves who it is, and how the token
# file is sealed. They are compiled into the library; nothing is read at run time. The defaults
# point at the local service on the loopback interface.
set(KUMULO_API_HOST "localhost" CACHE STRING "Host name of the service's REST interface")
set(KUMULO_API_PORT "47443" CACHE STRING "TCP port of the service's REST interface")
set(KUMULO_TRUST_ANCHOR "" CACHE FILEPATH
    "PEM file of the one trusted root certificate; empty means the CA generated for the local service")
set(KUMULO_REDIRECT_URL "https://${KUMULO_API_HOST}:${KUMULO_API_PORT}/v1/oauth2/accessing"
    CACHE STRING "OAuth redirect URL")
set(KUMULO_CLIENT_ID "5e1f0c3a" CACHE STRING "OAuth client identifier (8 lower-case hex digits)")
set(KUMULO_CLIENT_SECRET "9d2b7e4c1a8f6053b4e9d7c2a1f08e36" CACHE STRING
    "OAuth client secret (32 lower-case hex digits)")
set(KUMULO_TOKEN_PASSPHRASE "kU3m#L9q" CACHE STRING "Passphrase of the token file (8 ASCII characters)")
set(KUMULO_RECEIVE_TIMEOUT_SECONDS "180" CACHE STRING "Receive time-out of every connection")

if(NOT KUMULO_CLIENT_ID MATCHES "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]$")
  message(FATAL_ERROR "KUMULO_CLIENT_ID must be 8 lower-case hexadecimal digits")
endif()
string(LENGTH "${KUMULO_TOKEN_PASSPHRASE}" passphrase_length)
if(NOT passphrase_length EQUAL 8 OR NOT KUMULO_TOKEN_PASSPHRASE MATCHES "^[ -~]+$"
   OR KUMULO_TOKEN_PASSPHRASE MATCHES "[\"\\]")
  message(FATAL_ERROR "KUMULO_TOKEN_PASSPHRASE must be 8 printable ASCII characters without quote or backslash")
endif()
string(LENGTH "${KUMULO_CLIENT_SECRET}" secret_length)
if(NOT KUMULO_CLIENT_SECRET MATCHES "^[0-9a-f]+$" OR NOT secret_length EQUAL 32)
  message(FATAL_ERROR "KUMULO_CLIENT_SECRET must be 32 lower-case hexadecimal digits")
endif()
