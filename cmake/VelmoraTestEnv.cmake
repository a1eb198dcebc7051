# Run by CTest (cmake -P) before the cases of one test program: gives the
# program an empty home, XDG folders, runtime folder and scratch folder
# (TEST_TMPDIR, where GoogleTest's TempDir() points, and TMPDIR, where every
# temporary file and folder goes) of its own, so that no case reads or writes
# the settings of the user who runs the tests or the machine's /tmp, and no
# run sees what an earlier run left behind.
#   cmake -DVELMORA_TEST_ENV_DIR=<folder> -P VelmoraTestEnv.cmake
if(NOT VELMORA_TEST_ENV_DIR)
  message(FATAL_ERROR "VELMORA_TEST_ENV_DIR is not set")
endif()
# Cases that CTest runs as processes of their own (a CMake list of names in
# <folder>.cases) each get the same set below cases/<name>/.
file(REMOVE_RECURSE "${VELMORA_TEST_ENV_DIR}")
set(_homes "${VELMORA_TEST_ENV_DIR}")
if(EXISTS "${VELMORA_TEST_ENV_DIR}.cases")
  file(READ "${VELMORA_TEST_ENV_DIR}.cases" _cases)
  foreach(_case IN LISTS _cases)
    list(APPEND _homes "${VELMORA_TEST_ENV_DIR}/cases/${_case}")
  endforeach()
endif()
foreach(_h IN LISTS _homes)
  file(MAKE_DIRECTORY "${_h}/home" "${_h}/config" "${_h}/data" "${_h}/cache" "${_h}/runtime" "${_h}/tmp")
  # Qt refuses a runtime folder that others may read.
  file(CHMOD "${_h}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endforeach()
