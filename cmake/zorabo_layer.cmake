# SPDX-License-Identifier: GPL-3.0-or-later
# The program's folders under src/ are layers, each one library. A layer uses only the
# layers it names in USES and what those use in turn, so every include runs downward.
# zorabo_layer() records which folders each layer reaches; the test layers_include_downward
# checks every include of every layer against that record.
function(zorabo_layer target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES;LINK")
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    if(arg_SOURCES)
        add_library(${target} STATIC ${arg_SOURCES})
        set(scope PUBLIC)
    else()
        add_library(${target} INTERFACE)
        set(scope INTERFACE)
    endif()
    target_include_directories(${target} ${scope} ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} ${scope} ${arg_USES} ${arg_LINK})

    set(reach ${folder})
    foreach(used IN LISTS arg_USES)
        get_property(used_reach GLOBAL PROPERTY zorabo_reach_${used})
        if(NOT used_reach)
            message(FATAL_ERROR "layer ${target} uses ${used}, which is not a layer below it")
        endif()
        list(APPEND reach ${used_reach})
    endforeach()
    list(REMOVE_DUPLICATES reach)
    set_property(GLOBAL PROPERTY zorabo_reach_${target} "${reach}")
    list(JOIN reach "," reach_text)
    set_property(GLOBAL APPEND PROPERTY zorabo_layers "${folder}=${reach_text}")
endfunction()

# Writes the record of every layer for the layering test: one line "folder=reached,...".
function(zorabo_write_layers file)
    get_property(layers GLOBAL PROPERTY zorabo_layers)
    list(JOIN layers "\n" text)
    file(WRITE ${file} "${text}\n")
endfunction()
