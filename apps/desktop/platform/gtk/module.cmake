# The Linux backend: GTK 3 + WebKitGTK (API 4.1) + GIO. Only built with the GUI.
if(NOT QUILLBANK_GUI)
  return()
endif()

# The page runtime is a plain script file, compiled in as text.
file(READ "${CMAKE_CURRENT_SOURCE_DIR}/platform/gtk/runtime.js" QB_RUNTIME_JS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/platform/gtk/runtime.js")
set(QB_RUNTIME_CPP "${CMAKE_CURRENT_BINARY_DIR}/generated/runtime_js.cpp")
file(CONFIGURE OUTPUT "${QB_RUNTIME_CPP}" CONTENT [==[
#include <string_view>
namespace qb::gtk {
std::string_view runtimeScript() {
  static constexpr std::string_view text = R"qbjs(@QB_RUNTIME_JS@)qbjs";
  return text;
}
}  // namespace qb::gtk
]==] @ONLY)

qb_module(NAME gtk
  SOURCES platform/gtk/application_gtk.cpp platform/gtk/scheme.cpp platform/gtk/menu_gtk.cpp
          platform/gtk/dispatch.cpp "${QB_RUNTIME_CPP}"
  DEPS qb_platform PkgConfig::GTK3 PkgConfig::WEBKIT PkgConfig::GIO)

# Keychain, notifications, save dialog, reveal, command runner and browser (their own file).
if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/platform/gtk/desktop_services.cmake")
  include("${CMAKE_CURRENT_SOURCE_DIR}/platform/gtk/desktop_services.cmake")
endif()
