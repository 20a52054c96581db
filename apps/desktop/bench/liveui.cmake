qb_bench(NAME liveui_serve SOURCES bench/liveui_serve.cpp DEPS qb_liveui)
qb_bench(NAME liveui_install SOURCES bench/liveui_install.cpp DEPS qb_liveui qb_net_testing)
