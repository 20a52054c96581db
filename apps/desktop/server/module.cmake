qb_module(NAME server
  SOURCES server/address.cpp server/server_file.cpp server/probe.cpp server/server_service.cpp
  DEPS qb_platform qb_net nlohmann_json::nlohmann_json)
# The built-in default server's API base (also the update feed's base).
target_compile_definitions(qb_server PRIVATE QB_UPDATE_BASE_URL="${QUILLBANK_UPDATE_FEED}")
qb_test(NAME server SOURCES tests/server_test.cpp DEPS qb_server qb_net_testing)
