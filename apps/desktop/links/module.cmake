qb_module(NAME links SOURCES links/route.cpp links/link_service.cpp links/setup.cpp DEPS qb_platform)
qb_test(NAME links SOURCES tests/links_test.cpp DEPS qb_links)
