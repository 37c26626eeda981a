# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DSOURCE_DIR=... -DSCRATCH=... -P missing_packages.cmake
# The plain CMake way on a machine that lacks one of the packages the build takes: the
# configuration stops, says what is missing and names tools/setup.sh, which installs them all.
# Each case hides one package from a configuration of the tree in a scratch folder.
set(cases
    "compiler|No C++ compiler no-such-c++ was found|-DCMAKE_CXX_COMPILER=no-such-c++"
    "GoogleTest|GTest was not found|-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON"
    "ICU|ICU was not found|-DCMAKE_DISABLE_FIND_PACKAGE_ICU=ON"
    "Qt|Qt6 was not found|-DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON"
    "Qt Linguist|Qt6 was not found|-DCMAKE_DISABLE_FIND_PACKAGE_Qt6LinguistTools=ON"
    "pkg-config module|pkg-config did not find xcb|PKG_CONFIG_LIBDIR=${SCRATCH}/no-modules")
set(failures "")
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 what)
    list(GET case 1 expected)
    list(GET case 2 setting)
    if(setting MATCHES "^-D")
        set(command ${CMAKE_COMMAND} ${setting})
    else()
        set(command ${CMAKE_COMMAND} -E env ${setting} ${CMAKE_COMMAND})
    endif()
    set(build ${SCRATCH}/${what})
    file(REMOVE_RECURSE ${build})
    execute_process(COMMAND ${command} -S ${SOURCE_DIR} -B ${build}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    # CMake folds its messages to its line width.
    string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
    if(result EQUAL 0)
        string(APPEND failures "without ${what} the configuration went through\n")
    else()
        string(FIND "${errors}" "${expected}" said)
        string(FIND "${errors}" "tools/setup.sh installs" named)
        if(said EQUAL -1 OR named EQUAL -1)
            string(APPEND failures
                "without ${what}, not \"${expected}\" and tools/setup.sh: ${errors}\n")
        endif()
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures}")
endif()
