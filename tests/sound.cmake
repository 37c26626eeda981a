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
# Both sound backends: their contract, and what only the desktop's has. The contract runs on
# both without a server (it needs nothing, so the package build runs it too), and the
# desktop's backend again on each sound server of its own.
add_executable(sound_backend_test
    ${sound_dir}/sound_backend_main.cpp
    ${sound_dir}/sound_backend_contract_test.cpp
    ${sound_dir}/event_sound_backend_test.cpp
)
# A second client of the sound server beside the backend, through the same library.
zorabo_pkg_check_modules(CANBERRA IMPORTED_TARGET libcanberra)
target_link_libraries(sound_backend_test PRIVATE
    zorabo_desktop zorabo_sim zorabo_sound_probe Qt6::Test GTest::gtest PkgConfig::CANBERRA)
target_compile_definitions(sound_backend_test PRIVATE
    ZORABO_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
add_test(NAME sound_backends_without_server
    COMMAND sound_backend_test --gtest_filter=SoundBackendContract/*:EventSoundBackendTest.*)
set_tests_properties(sound_backends_without_server PROPERTIES LABELS "unit;sound")
set(on_a_server_filter --gtest_filter=SoundBackendContract/Event.*:EventSoundBackendRecorded.*)
add_test(NAME sound_backends_on_pulseaudio
    COMMAND sound_backend_test --null-sink ${on_a_server_filter})
add_test(NAME sound_backends_on_pipewire
    COMMAND sound_backend_test --pipewire ${on_a_server_filter})
# A sound server of its own beside the test: two processors' worth in a parallel run.
set_tests_properties(sound_backends_on_pulseaudio sound_backends_on_pipewire PROPERTIES
    LABELS sound PROCESSORS 2)
set_tests_properties(sound_backends_without_server sound_backends_on_pulseaudio
    sound_backends_on_pipewire PROPERTIES TIMEOUT 120 ENVIRONMENT "${sound_test_environment}")

add_executable(program_sound_test ${sound_dir}/program_sound_test.cpp
    ${sound_dir}/program_descriptors_test.cpp)
target_link_libraries(program_sound_test PRIVATE zorabo_sound_probe GTest::gtest_main)
target_compile_definitions(program_sound_test PRIVATE
    ZORABO_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
# The whole timer on an X server of its own, with a sound server: two processors' worth.
gtest_discover_tests(program_sound_test DISCOVERY_TIMEOUT 60 TEST_PREFIX program_sound.
    PROPERTIES ENVIRONMENT "${sound_test_environment}" TIMEOUT 240 LABELS sound PROCESSORS 2)

