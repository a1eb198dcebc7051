# Run by CTest (cmake -P) before the cases of one test program: gives the
# program an empty home, XDG folders and runtime folder of its own, so that no
# case reads or writes the settings of the user who runs the tests, and no run
# sees what an earlier run left behind.
#   cmake -DVELMORA_TEST_ENV_DIR=<folder> -P VelmoraTestEnv.cmake
if(NOT VELMORA_TEST_ENV_DIR)
  message(FATAL_ERROR "VELMORA_TEST_ENV_DIR is not set")
endif()
file(REMOVE_RECURSE "${VELMORA_TEST_ENV_DIR}")
file(MAKE_DIRECTORY
  "${VELMORA_TEST_ENV_DIR}/home"
  "${VELMORA_TEST_ENV_DIR}/config"
  "${VELMORA_TEST_ENV_DIR}/data"
  "${VELMORA_TEST_ENV_DIR}/cache"
  "${VELMORA_TEST_ENV_DIR}/runtime")
# Qt refuses a runtime folder that others may read.
file(CHMOD "${VELMORA_TEST_ENV_DIR}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
