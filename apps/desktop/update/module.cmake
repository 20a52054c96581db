# The update key: the given file, else the one scripts/update-keygen.sh writes at the repository root.
set(QB_UPDATE_KEY_PATH "${QUILLBANK_UPDATE_KEY_FILE}")
if(QB_UPDATE_KEY_PATH STREQUAL "" AND EXISTS "${PROJECT_SOURCE_DIR}/../../build/update/public.key")
  set(QB_UPDATE_KEY_PATH "${PROJECT_SOURCE_DIR}/../../build/update/public.key")
endif()
set(QB_UPDATE_KEY_TEXT "")
if(NOT QB_UPDATE_KEY_PATH STREQUAL "")
  file(READ "${QB_UPDATE_KEY_PATH}" QB_UPDATE_KEY_TEXT)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QB_UPDATE_KEY_PATH}")
endif()
configure_file(update/build_config.cpp.in "${CMAKE_CURRENT_BINARY_DIR}/generated/update_build_config.cpp" @ONLY)

# The engine (feed, provider, updater, installer); versionNewer and quoting come from the live UI module.
qb_module(NAME update_engine
  SOURCES update/feed.cpp update/provider.cpp update/process.cpp update/installer.cpp update/updater.cpp
  DEPS qb_platform qb_net qb_updatesign qb_liveui OpenSSL::Crypto)
qb_module(NAME update
  SOURCES update/update_service.cpp "${CMAKE_CURRENT_BINARY_DIR}/generated/update_build_config.cpp"
  DEPS qb_update_engine)

qb_test(NAME update SOURCES tests/update_test.cpp DEPS qb_update qb_net_testing)
