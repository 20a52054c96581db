# The page bridge protocol, portable: call/reply, events, typed bindings, and the page runtime script.
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/bridge/runtime.js" QB_RUNTIME_JS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/bridge/runtime.js")
set(QB_RUNTIME_CPP "${CMAKE_CURRENT_BINARY_DIR}/generated/runtime_js.cpp")
file(CONFIGURE OUTPUT "${QB_RUNTIME_CPP}" CONTENT [==[
#include <string_view>
namespace qb::bridge {
std::string_view runtimeSource() {
  static constexpr std::string_view text = R"qbjs(@QB_RUNTIME_JS@)qbjs";
  return text;
}
}  // namespace qb::bridge
]==] @ONLY)

qb_module(NAME bridge
  SOURCES bridge/registry.cpp bridge/bridge.cpp "${QB_RUNTIME_CPP}"
  DEPS qb_base nlohmann_json::nlohmann_json Threads::Threads)
qb_test(NAME bridge SOURCES tests/bridge_test.cpp DEPS qb_bridge)
