qb_module(NAME windowservice SOURCES windowservice/window_service.cpp DEPS qb_platform)
qb_test(NAME windowservice SOURCES tests/windowservice_test.cpp DEPS qb_windowservice)
