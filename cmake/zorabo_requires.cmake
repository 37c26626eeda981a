# SPDX-License-Identifier: GPL-3.0-or-later
# What the build takes from the machine. Each piece that is missing stops the configuration
# with a message that names tools/setup.sh, which installs every one of them at once.
set(zorabo_setup_hint
    "On Debian, tools/setup.sh installs everything the build and the tests need (through apt-get, as root or with sudo); make run and make test run it first.")

# find_package(NAME ...) that stops, naming the setup script, where NAME is not found.
macro(zorabo_find_package name)
    find_package(${name} ${ARGN})
    if(NOT ${name}_FOUND)
        message(FATAL_ERROR "${name} was not found. ${zorabo_setup_hint}")
    endif()
endmacro()

# pkg_check_modules(PREFIX IMPORTED_TARGET MODULE...) that stops, naming the setup script,
# where pkg-config or one of the modules is not found.
macro(zorabo_pkg_check_modules prefix)
    zorabo_find_package(PkgConfig)
    pkg_check_modules(${prefix} ${ARGN})
    if(NOT ${prefix}_FOUND)
        set(zorabo_modules ${ARGN})
        list(REMOVE_ITEM zorabo_modules IMPORTED_TARGET)
        list(JOIN zorabo_modules ", " zorabo_modules)
        message(FATAL_ERROR "pkg-config did not find ${zorabo_modules}. ${zorabo_setup_hint}")
    endif()
endmacro()

# The C++ compiler, the one asked for (CMAKE_CXX_COMPILER) or the machine's own, looked for
# before the language is enabled, which would only say that none was found.
macro(zorabo_enable_cxx)
    if(DEFINED CMAKE_CXX_COMPILER)
        find_program(zorabo_cxx NAMES ${CMAKE_CXX_COMPILER} NO_CACHE)
        set(zorabo_cxx_wanted " ${CMAKE_CXX_COMPILER}")
    else()
        include(CheckLanguage)
        check_language(CXX)
        set(zorabo_cxx ${CMAKE_CXX_COMPILER})
        set(zorabo_cxx_wanted "")
    endif()
    if(NOT zorabo_cxx)
        message(FATAL_ERROR "No C++ compiler${zorabo_cxx_wanted} was found. ${zorabo_setup_hint}")
    endif()
    enable_language(CXX)
endmacro()
