qb_module(NAME net SOURCES net/http.cpp DEPS qb_platform CURL::libcurl)

if(QUILLBANK_TESTS)
  # Loopback HTTP servers for tests of any module: link qb_net_testing, include net/testing/loopback_server.hpp.
  pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  add_library(qb_net_testing INTERFACE)
  target_link_libraries(qb_net_testing INTERFACE PkgConfig::CPPHTTPLIB Threads::Threads)
endif()
qb_test(NAME net SOURCES tests/net_test.cpp DEPS qb_net qb_net_testing)
