target_sources(canvas_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/preview_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/size_change_test.cpp)
