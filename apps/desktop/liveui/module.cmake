qb_module(NAME liveui
  SOURCES liveui/embedded.cpp liveui/semver.cpp liveui/text.cpp liveui/manifest.cpp liveui/assets.cpp
          liveui/timers.cpp liveui/live_ui.cpp liveui/service.cpp
  DEPS qb_platform qb_net OpenSSL::Crypto nlohmann_json::nlohmann_json Threads::Threads)
qb_test(NAME liveui SOURCES tests/liveui_test.cpp DEPS qb_liveui)
qb_test(NAME liveui_fetch SOURCES tests/liveui_fetch_test.cpp DEPS qb_liveui qb_net_testing)
qb_test(NAME liveui_boot SOURCES tests/liveui_boot_test.cpp DEPS qb_liveui qb_net_testing)
