# The Linux backend. The desktop services (keychain, notifications, save dialog, reveal, commands,
# browser) are their own library, defined beside their sources:
include(${CMAKE_CURRENT_LIST_DIR}/desktop_services.cmake)
