# Google Benchmark targets (QUILLBANK_BENCH=ON): qb_bench() makes bench_<name>, which `make bench` runs.
# Each module keeps its targets in bench/<module>.cmake, included below with one line each.
find_package(benchmark REQUIRED)

# qb_bench(NAME name SOURCES ... DEPS ...)
function(qb_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(bench_${B_NAME} ${B_SOURCES})
  target_include_directories(bench_${B_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(bench_${B_NAME} PRIVATE ${B_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# Loopback HTTP servers for benchmarks, also when the tests are not built.
if(NOT TARGET qb_net_testing)
  pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  add_library(qb_net_testing INTERFACE)
  target_link_libraries(qb_net_testing INTERFACE PkgConfig::CPPHTTPLIB Threads::Threads)
endif()

include(${PROJECT_SOURCE_DIR}/bench/liveui.cmake)
include(${PROJECT_SOURCE_DIR}/bench/floor.cmake)
