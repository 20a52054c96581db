qb_fuzz(NAME update_feed SOURCES fuzz/update_feed.cpp DEPS qb_update_engine)
