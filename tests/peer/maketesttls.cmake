# Makes the test CA and two server certificates with the openssl tool:
# server.pem (127.0.0.1 / localhost) and otherhost.pem (a name no test dials).
# Each server file holds key and certificate. Test material only.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}")
  endif()
endfunction()
run(${OPENSSL} req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Velmora Test CA"
    -keyout ${OUT}/ca.key -out ${OUT}/ca.pem)
foreach(name server otherhost)
  if(name STREQUAL "server")
    set(san "subjectAltName=IP:127.0.0.1,DNS:localhost")
    set(cn "localhost")
  else()
    set(san "subjectAltName=DNS:other.invalid")
    set(cn "other.invalid")
  endif()
  file(WRITE ${OUT}/${name}.ext "${san}\n")
  run(${OPENSSL} req -newkey rsa:2048 -nodes -subj "/CN=${cn}" -keyout ${OUT}/${name}.key -out ${OUT}/${name}.csr)
  run(${OPENSSL} x509 -req -in ${OUT}/${name}.csr -CA ${OUT}/ca.pem -CAkey ${OUT}/ca.key -CAcreateserial
      -days 3650 -extfile ${OUT}/${name}.ext -out ${OUT}/${name}.crt)
  file(READ ${OUT}/${name}.key key)
  file(READ ${OUT}/${name}.crt crt)
  file(WRITE ${OUT}/${name}.pem "${key}${crt}")
endforeach()
