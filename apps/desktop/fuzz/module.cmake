# libFuzzer targets (QUILLBANK_FUZZ=ON; clang with libFuzzer, as scripts/fuzz.sh configures it). Each
# module keeps its targets in fuzz/<module>.cmake, included below with one line each; qb_fuzz() makes
# fuzz_<name>, which `make fuzz` runs.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "QUILLBANK_FUZZ needs clang with libFuzzer: configure with CC=clang-19 CXX=clang++-19")
endif()

# qb_fuzz(NAME name SOURCES ... DEPS ...): the libFuzzer executable fuzz_<name>.
function(qb_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${F_NAME} ${F_SOURCES})
  target_include_directories(fuzz_${F_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fuzz_${F_NAME} PRIVATE ${F_DEPS})
  target_link_options(fuzz_${F_NAME} PRIVATE -fsanitize=fuzzer)
endfunction()

include(${PROJECT_SOURCE_DIR}/fuzz/links.cmake)
include(${PROJECT_SOURCE_DIR}/fuzz/server.cmake)
include(${PROJECT_SOURCE_DIR}/fuzz/liveui.cmake)
include(${PROJECT_SOURCE_DIR}/fuzz/update.cmake)
include(${PROJECT_SOURCE_DIR}/fuzz/windowservice.cmake)
