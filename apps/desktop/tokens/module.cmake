qb_module(NAME tokens SOURCES tokens/token_service.cpp DEPS qb_platform)
qb_test(NAME tokens SOURCES tests/tokens_test.cpp DEPS qb_tokens)
