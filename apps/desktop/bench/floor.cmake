# The floor of the page figures (bench/page.sh): a minimal GTK 3 + WebKitGTK 4.1 program. Not named
# bench_*: bench.sh runs those as Google benchmarks.
if(QUILLBANK_GUI)
  add_executable(qb_floor bench/floor.cpp)
  target_link_libraries(qb_floor PRIVATE PkgConfig::GTK3 PkgConfig::WEBKIT)
endif()
