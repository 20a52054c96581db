# What several modules share: Error, text, files (atomic write, write-all, mkdir -p), digests, the version.
configure_file(base/version.cpp.in "${CMAKE_CURRENT_BINARY_DIR}/generated/version.cpp" @ONLY)
qb_module(NAME base
  SOURCES base/files.cpp base/text.cpp base/sha256.cpp "${CMAKE_CURRENT_BINARY_DIR}/generated/version.cpp"
  DEPS OpenSSL::Crypto)
qb_test(NAME base SOURCES tests/base_test.cpp DEPS qb_base)
