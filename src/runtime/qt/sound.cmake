target_sources(zorabo_qt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/qt_sound_backend.cpp)
