zorabo_unit_test(program_test
    ${CMAKE_CURRENT_LIST_DIR}/displays_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wall_clock_test.cpp
)
