qb_fuzz(NAME liveui_path SOURCES fuzz/liveui_path.cpp DEPS qb_liveui)
qb_fuzz(NAME liveui_manifest SOURCES fuzz/liveui_manifest.cpp DEPS qb_liveui)
qb_fuzz(NAME liveui_semver SOURCES fuzz/liveui_semver.cpp DEPS qb_liveui)
