qb_fuzz(NAME links_route SOURCES fuzz/links_route.cpp DEPS qb_links)
