# Start-up and the application menu; the executable `quillbank` with the web client compiled in.
set(_qb_main_sources main/startup.cpp main/plain_assets.cpp)
set(_qb_main_deps qb_platform)
if(TARGET qb_liveui)
  list(APPEND _qb_main_deps qb_liveui)
else()
  list(APPEND _qb_main_sources liveui/embedded.cpp)  # the built-in tree type, until the live UI is in the build
endif()
qb_module(NAME main_core SOURCES ${_qb_main_sources} DEPS ${_qb_main_deps})
qb_test(NAME main SOURCES tests/main_test.cpp DEPS qb_main_core)

if(NOT QUILLBANK_GUI)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/embed.cmake)

add_executable(quillbank main/main.cpp "${QB_WEB_CPP}")
target_include_directories(quillbank PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(quillbank PRIVATE QB_VERSION="${QUILLBANK_VERSION}")
target_link_libraries(quillbank PRIVATE qb_main_core qb_windowservice qb_gtk qb_desktop_gtk)
# Services join as their modules are part of the build.
foreach(mod IN ITEMS files links server tokens update liveui)
  if(TARGET qb_${mod})
    string(TOUPPER "${mod}" _qb_upper)
    target_compile_definitions(quillbank PRIVATE QB_HAVE_${_qb_upper})
    target_link_libraries(quillbank PRIVATE qb_${mod})
  endif()
endforeach()
