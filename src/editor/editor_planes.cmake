# Editing operations on the seal planes, without widgets: regions, fill, selection lifting and
# corner shaping.
add_library(koruvan_editor_planes STATIC
  ${CMAKE_CURRENT_LIST_DIR}/region_fill.h ${CMAKE_CURRENT_LIST_DIR}/region_fill.cpp
  ${CMAKE_CURRENT_LIST_DIR}/corner_shaping.h ${CMAKE_CURRENT_LIST_DIR}/corner_shaping.cpp
  ${CMAKE_CURRENT_LIST_DIR}/editor_texts.h
)
target_include_directories(koruvan_editor_planes PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(koruvan_editor_planes PUBLIC koruvan_canvas)
