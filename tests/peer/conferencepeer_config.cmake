# The accounts and rooms file the local servers share: one library of its own,
# so that no server's library holds a copy of it. Included by tests/peer and
# by the fuzz build, which has no tests.
if(NOT TARGET conferencepeer_config)
  add_library(conferencepeer_config STATIC ${CMAKE_SOURCE_DIR}/tests/peer/lib/conferencepeerconfig.cpp)
  target_include_directories(conferencepeer_config PUBLIC ${CMAKE_SOURCE_DIR}/tests/peer/lib)
  target_link_libraries(conferencepeer_config PUBLIC platform Qt5::Core)
endif()
