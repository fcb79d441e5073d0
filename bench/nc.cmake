koruvan_add_bench(nc_bench ${CMAKE_CURRENT_LIST_DIR}/nc_bench.cpp)
target_link_libraries(nc_bench PRIVATE koruvan_engrave_core)
