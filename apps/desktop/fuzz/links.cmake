add_executable(fuzz_links_route fuzz/links_route.cpp)
target_link_libraries(fuzz_links_route PRIVATE qb_links)
target_link_options(fuzz_links_route PRIVATE -fsanitize=fuzzer)
