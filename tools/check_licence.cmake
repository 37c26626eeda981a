# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every source and build file of the project names its licence in its first
# lines. Run as: cmake -DSOURCE_DIR=<top of the tree> -P check_licence.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/src/* ${SOURCE_DIR}/tests/* ${SOURCE_DIR}/tools/* ${SOURCE_DIR}/bench/*
    ${SOURCE_DIR}/fuzz/* ${SOURCE_DIR}/cmake/*)
list(FILTER sources INCLUDE REGEX "(\\.(cpp|h|cmake|sh|py)|CMakeLists\\.txt)$")
foreach(file CMakeLists.txt Makefile bench/run .ci/run debian/rules)
    if(EXISTS ${SOURCE_DIR}/${file})  # a copy of the tree for a package build may lack some
        list(APPEND sources ${file})
    endif()
endforeach()
set(missing)
foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} head LIMIT_COUNT 2)
    if(NOT head MATCHES "SPDX-License-Identifier: GPL-3\\.0-or-later")
        list(APPEND missing ${source})
    endif()
endforeach()
if(missing)
    list(JOIN missing "\n  " missing)
    message(FATAL_ERROR "No SPDX-License-Identifier: GPL-3.0-or-later line in:\n  ${missing}")
endif()
