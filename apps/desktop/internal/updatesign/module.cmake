qb_module(NAME updatesign
  SOURCES internal/updatesign/updatesign.cpp internal/updatesign/ed25519ph.cpp
  DEPS qb_platform OpenSSL::Crypto)
qb_test(NAME updatesign SOURCES tests/updatesign_test.cpp DEPS qb_updatesign)
