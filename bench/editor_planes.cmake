koruvan_add_bench(editor_planes_bench ${CMAKE_CURRENT_LIST_DIR}/editor_planes_bench.cpp)
target_link_libraries(editor_planes_bench PRIVATE koruvan_editor_planes)
target_include_directories(editor_planes_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests/editor)
