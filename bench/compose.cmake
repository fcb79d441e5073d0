koruvan_add_bench(compose_bench ${CMAKE_CURRENT_LIST_DIR}/compose_bench.cpp)
target_link_libraries(compose_bench PRIVATE koruvan_shop)
target_compile_definitions(compose_bench PRIVATE KORUVAN_SHOP_SERVER="$<TARGET_FILE:shop-server>")
add_dependencies(compose_bench shop-server)
