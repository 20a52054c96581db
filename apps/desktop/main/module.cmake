# Start-up and the application menu; the executable `quillbank` with the web client compiled in.
qb_module(NAME main_core SOURCES main/startup.cpp DEPS qb_platform)
qb_test(NAME main SOURCES tests/main_test.cpp DEPS qb_main_core)

if(NOT QUILLBANK_GUI)
  return()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/embed.cmake)

add_executable(quillbank main/main.cpp "${QB_WEB_CPP}")
target_include_directories(quillbank PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(quillbank PRIVATE QB_VERSION="${QUILLBANK_VERSION}")
target_link_libraries(quillbank PRIVATE qb_main_core qb_windowservice qb_liveui qb_gtk qb_desktop_gtk)
# Services join as their modules are part of the build.
foreach(mod IN ITEMS files links server tokens update)
  if(TARGET qb_${mod})
    string(TOUPPER "${mod}" _qb_upper)
    target_compile_definitions(quillbank PRIVATE QB_HAVE_${_qb_upper})
    target_link_libraries(quillbank PRIVATE qb_${mod})
  endif()
endforeach()
