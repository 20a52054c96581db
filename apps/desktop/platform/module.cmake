qb_module(NAME platform
  SOURCES platform/logger.cpp platform/assets.cpp platform/paths.cpp platform/base64.cpp
  DEPS qb_base qb_bridge nlohmann_json::nlohmann_json Threads::Threads)
qb_test(NAME platform SOURCES tests/platform_test.cpp DEPS qb_platform)
