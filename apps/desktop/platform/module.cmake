qb_module(NAME platform
  SOURCES platform/logger.cpp platform/services.cpp platform/assets.cpp platform/paths.cpp
          platform/base64.cpp platform/fsutil.cpp platform/text.cpp
  DEPS nlohmann_json::nlohmann_json Threads::Threads)
qb_test(NAME platform SOURCES tests/platform_test.cpp DEPS qb_platform)
