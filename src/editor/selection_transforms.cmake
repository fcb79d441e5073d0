# Selection transforms, duplicate and mirror: pure operations on the seal planes.
add_library(koruvan_editor_transforms STATIC
  ${CMAKE_CURRENT_LIST_DIR}/selection_transforms.h ${CMAKE_CURRENT_LIST_DIR}/selection_transforms.cpp
  ${CMAKE_CURRENT_LIST_DIR}/duplicate.h ${CMAKE_CURRENT_LIST_DIR}/duplicate.cpp
)
target_include_directories(koruvan_editor_transforms PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(koruvan_editor_transforms PUBLIC koruvan_canvas)
