target_sources(koruvan_canvas PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/preview_texts.h
  ${CMAKE_CURRENT_LIST_DIR}/preview.h ${CMAKE_CURRENT_LIST_DIR}/preview.cpp
  ${CMAKE_CURRENT_LIST_DIR}/size_change.h ${CMAKE_CURRENT_LIST_DIR}/size_change.cpp)
