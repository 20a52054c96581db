# The Linux backend: GTK 3 + WebKitGTK (API 4.1) + GIO. Only built with the GUI.
if(NOT QUILLBANK_GUI)
  return()
endif()

qb_module(NAME gtk
  SOURCES platform/gtk/application_gtk.cpp platform/gtk/scheme.cpp platform/gtk/menu_gtk.cpp
          platform/gtk/dispatch.cpp
  DEPS qb_platform qb_bridge PkgConfig::GTK3 PkgConfig::WEBKIT PkgConfig::GIO)

# Keychain, notifications, save dialog, reveal, command runner and browser (their own file).
include("${CMAKE_CURRENT_SOURCE_DIR}/platform/gtk/desktop_services.cmake")
target_link_libraries(qb_gtk PUBLIC qb_desktop_gtk)
qb_test(NAME gtk_scheme SOURCES tests/gtk_scheme_test.cpp DEPS qb_gtk)
