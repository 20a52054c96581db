qb_module(NAME files SOURCES files/file_service.cpp DEPS qb_platform)
qb_test(NAME files SOURCES tests/files_test.cpp DEPS qb_files)
