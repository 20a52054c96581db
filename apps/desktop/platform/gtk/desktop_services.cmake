# Keychain, notifications, save dialog, file reveal, command runner and browser on Linux.
if(NOT QUILLBANK_GUI)
  return()
endif()

add_library(qb_desktop_gtk STATIC
  platform/gtk/keychain_secret.cpp
  platform/gtk/notifier_fdo.cpp
  platform/gtk/notifier_service.cpp
  platform/gtk/save_dialog_gtk.cpp
  platform/gtk/reveal_fdo.cpp
  platform/gtk/command_spawn.cpp
  platform/gtk/browser_gio.cpp)
target_include_directories(qb_desktop_gtk PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(qb_desktop_gtk PUBLIC qb_platform PkgConfig::GTK3 PkgConfig::LIBSECRET PkgConfig::GIO)

if(QUILLBANK_TESTS)
  # A notification server on the session bus that tests click; the desktop end-to-end tests run it too.
  add_library(qb_fake_notifications STATIC tests/fake_notifications.cpp)
  target_include_directories(qb_fake_notifications PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(qb_fake_notifications PUBLIC PkgConfig::GIO)
  add_executable(fake-notifications tests/fake_notifications_main.cpp)
  target_link_libraries(fake-notifications PRIVATE qb_fake_notifications nlohmann_json::nlohmann_json)

  # Every case runs in its own D-Bus session with an unlocked gnome-keyring and a private X server.
  add_executable(gtk_services_test tests/gtk_services_test.cpp)
  target_link_libraries(gtk_services_test PRIVATE qb_desktop_gtk qb_fake_notifications
                        qb_tokens qb_files
                        qb_links GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(gtk_services_test PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(gtk_services_test PROPERTIES
    CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/tests/run-with-keyring.sh")
  gtest_discover_tests(gtk_services_test DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()
