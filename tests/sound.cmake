# Proof that the cues really sound: sounds played through Qt Multimedia, by the backend
# alone and by the whole timer, into a sound server of the test's own, recorded and
# measured. Where no server can be started they are skipped.
set(sound_dir ${CMAKE_CURRENT_LIST_DIR}/sound)
# Qt keeps allocations (D-Bus, fontconfig) to the end of the process that LeakSanitizer
# would report, so these tests and the timer they start run without leak detection.
set(sound_test_environment ASAN_OPTIONS=detect_leaks=0)
set(with_sound_server ${sound_dir}/with_sound_server.sh)

add_library(zorabo_sound_probe STATIC
    ${sound_dir}/child_process.cpp
    ${sound_dir}/envelope.cpp
    ${sound_dir}/sink_recording.cpp
    ${sound_dir}/test_display.cpp
)
target_include_directories(zorabo_sound_probe PUBLIC ${sound_dir} ${CMAKE_CURRENT_LIST_DIR}/unit)

if(TARGET zorabo_qt)
    find_package(Qt6 REQUIRED COMPONENTS Multimedia Test)
    add_executable(qt_sound_backend_test ${sound_dir}/qt_sound_backend_test.cpp)
    target_link_libraries(qt_sound_backend_test PRIVATE
        zorabo_qt zorabo_sim zorabo_sound_probe Qt6::Test GTest::gtest)
    target_compile_definitions(qt_sound_backend_test PRIVATE
        ZORABO_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
    add_test(NAME qt_sound_backend_without_server
        COMMAND ${with_sound_server} none
            $<TARGET_FILE:qt_sound_backend_test> --gtest_filter=QtSoundBackendTest.*)
    add_test(NAME qt_sound_backend_plays
        COMMAND ${with_sound_server} null-sink
            $<TARGET_FILE:qt_sound_backend_test> --gtest_filter=QtSoundBackendRecorded.*)
    set_tests_properties(qt_sound_backend_without_server qt_sound_backend_plays PROPERTIES
        SKIP_RETURN_CODE 77 TIMEOUT 120 ENVIRONMENT "${sound_test_environment}")
endif()

if(TARGET zorabo)
    add_executable(program_sound_test ${sound_dir}/program_sound_test.cpp)
    target_link_libraries(program_sound_test PRIVATE zorabo_sound_probe GTest::gtest_main)
    target_compile_definitions(program_sound_test PRIVATE
        ZORABO_BINARY="$<TARGET_FILE:zorabo>" ZORABO_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
    add_dependencies(program_sound_test zorabo)
    set(program_sound_tests)
    foreach(run ChimeOn ChimeOff PageCueMissing PageCueNotAWave NoWaveFiles)
        add_test(NAME program_sound_${run}
            COMMAND ${with_sound_server} null-sink $<TARGET_FILE:program_sound_test>
                --gtest_filter=Runs/ProgramSounds.*/${run})
        list(APPEND program_sound_tests program_sound_${run})
    endforeach()
    add_test(NAME program_runs_without_sound_server
        COMMAND ${with_sound_server} none $<TARGET_FILE:program_sound_test>
            --gtest_filter=Runs/ProgramWithoutSoundServer.*)
    set_tests_properties(${program_sound_tests} program_runs_without_sound_server PROPERTIES
        SKIP_RETURN_CODE 77 TIMEOUT 120 ENVIRONMENT "${sound_test_environment}")
endif()
