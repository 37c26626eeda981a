# SPDX-License-Identifier: GPL-3.0-or-later
# Proof that the cues really sound: sounds played through the desktop's event-sound library, by
# the backend alone and by the whole timer, into a sound server of the test's own, recorded and
# measured. Where no sound server is installed they are skipped.
if(NOT TARGET zorabo_test_support)
    return()
endif()
set(sound_dir ${CMAKE_CURRENT_LIST_DIR}/sound)
# Qt keeps allocations (D-Bus, fontconfig) to the end of the process that LeakSanitizer
# would report, so these tests and the timer they start run without leak detection.
set(sound_test_environment ASAN_OPTIONS=detect_leaks=0)

add_library(zorabo_sound_probe STATIC ${sound_dir}/envelope.cpp)
target_include_directories(zorabo_sound_probe PUBLIC ${sound_dir})
target_link_libraries(zorabo_sound_probe PUBLIC zorabo_test_support)

zorabo_find_package(Qt6 COMPONENTS Test)
add_executable(event_sound_backend_test ${sound_dir}/event_sound_backend_test.cpp)
target_link_libraries(event_sound_backend_test PRIVATE
    zorabo_qt zorabo_sim zorabo_sound_probe Qt6::Test GTest::gtest)
target_compile_definitions(event_sound_backend_test PRIVATE
    ZORABO_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
add_test(NAME event_sound_backend_without_server
    COMMAND event_sound_backend_test --gtest_filter=EventSoundBackendTest.*)
add_test(NAME event_sound_backend_plays
    COMMAND event_sound_backend_test --null-sink --gtest_filter=EventSoundBackendRecorded.*)
add_test(NAME event_sound_backend_plays_on_pipewire
    COMMAND event_sound_backend_test --pipewire --gtest_filter=EventSoundBackendRecorded.*)
set_tests_properties(event_sound_backend_without_server event_sound_backend_plays
    event_sound_backend_plays_on_pipewire PROPERTIES
    TIMEOUT 120 ENVIRONMENT "${sound_test_environment}" LABELS sound)
# A sound server of its own beside the test: two processors' worth in a parallel run.
set_tests_properties(event_sound_backend_plays event_sound_backend_plays_on_pipewire
    PROPERTIES PROCESSORS 2)

add_executable(program_sound_test ${sound_dir}/program_sound_test.cpp)
target_link_libraries(program_sound_test PRIVATE zorabo_sound_probe GTest::gtest_main)
target_compile_definitions(program_sound_test PRIVATE
    ZORABO_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
# The whole timer on an X server of its own, with a sound server: two processors' worth.
gtest_discover_tests(program_sound_test DISCOVERY_TIMEOUT 60 TEST_PREFIX program_sound.
    PROPERTIES ENVIRONMENT "${sound_test_environment}" TIMEOUT 240 LABELS sound PROCESSORS 2)
