# Certificates of the local service, made under the build tree only when missing, never committed:
#   ca.pem / ca.key                 private CA; its certificate is the default trust anchor
#   server.pem / server.key         "localhost", signed by that CA
#   foreign-server.pem / .key       "localhost", signed by another CA (a chain that must not verify)
#   wronghost-server.pem / .key     "wrong.invalid", signed by our CA (a name that must not verify)
find_program(OPENSSL_COMMAND openssl REQUIRED)
set(KUMULO_CERT_DIR "${CMAKE_BINARY_DIR}/certs")
file(MAKE_DIRECTORY "${KUMULO_CERT_DIR}")

function(kumulo_openssl)
  execute_process(COMMAND "${OPENSSL_COMMAND}" ${ARGN} WORKING_DIRECTORY "${KUMULO_CERT_DIR}"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN} failed: ${error}")
  endif()
endfunction()

function(kumulo_make_ca name subject)
  if(NOT EXISTS "${KUMULO_CERT_DIR}/${name}.pem")
    kumulo_openssl(req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 -subj "${subject}"
                   -keyout ${name}.key -out ${name}.pem
                   -addext "basicConstraints=critical,CA:TRUE"
                   -addext "keyUsage=critical,keyCertSign,cRLSign")
  endif()
endfunction()

function(kumulo_make_server name ca host)
  if(NOT EXISTS "${KUMULO_CERT_DIR}/${name}.pem")
    file(WRITE "${KUMULO_CERT_DIR}/${name}.ext"
         "subjectAltName=DNS:${host},IP:127.0.0.1\nextendedKeyUsage=serverAuth\n")
    kumulo_openssl(req -newkey rsa:2048 -nodes -sha256 -subj "/CN=${host}"
                   -keyout ${name}.key -out ${name}.csr)
    kumulo_openssl(x509 -req -in ${name}.csr -CA ${ca}.pem -CAkey ${ca}.key -CAcreateserial
                   -days 3650 -sha256 -extfile ${name}.ext -out ${name}.pem)
  endif()
endfunction()

kumulo_make_ca(ca "/CN=Kumulo Local Service CA")
kumulo_make_ca(foreign-ca "/CN=Kumulo Foreign CA")
kumulo_make_server(server ca "${KUMULO_API_HOST}")
kumulo_make_server(foreign-server foreign-ca "${KUMULO_API_HOST}")
kumulo_make_server(wronghost-server ca "wrong.invalid")

if(KUMULO_TRUST_ANCHOR)
  set(KUMULO_TRUST_ANCHOR_FILE "${KUMULO_TRUST_ANCHOR}")
else()
  set(KUMULO_TRUST_ANCHOR_FILE "${KUMULO_CERT_DIR}/ca.pem")
endif()
file(READ "${KUMULO_TRUST_ANCHOR_FILE}" KUMULO_TRUST_ANCHOR_PEM)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KUMULO_TRUST_ANCHOR_FILE}")

# What the local service and the tests need to know about this build.
configure_file("${CMAKE_SOURCE_DIR}/cmake/kumulo_settings.json.in"
               "${CMAKE_BINARY_DIR}/kumulo_settings.json" @ONLY)
