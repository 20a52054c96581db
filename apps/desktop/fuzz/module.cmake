# libFuzzer targets (QUILLBANK_FUZZ=ON, clang). One include per module's targets.
include(${PROJECT_SOURCE_DIR}/fuzz/links.cmake)
include(${PROJECT_SOURCE_DIR}/fuzz/server.cmake)
