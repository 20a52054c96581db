# Start-up and the application menu; the executable `quillbank` with the web client compiled in.
qb_module(NAME main_core SOURCES main/startup.cpp DEPS qb_platform)
qb_test(NAME main SOURCES tests/main_test.cpp DEPS qb_main_core)
if(NOT QUILLBANK_GUI)
  return()
endif()
qb_test(NAME gtk_menu SOURCES tests/gtk_menu_test.cpp DEPS qb_gtk)

include(${CMAKE_CURRENT_LIST_DIR}/embed.cmake)

add_executable(quillbank main/main.cpp "${QB_WEB_CPP}")
target_include_directories(quillbank PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(quillbank PRIVATE qb_main_core qb_windowservice qb_liveui qb_gtk qb_desktop_gtk qb_files qb_links
                      qb_server qb_tokens qb_update)
