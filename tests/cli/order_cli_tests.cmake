target_sources(cli_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/cli_order_test.cpp)
target_link_libraries(cli_tests PRIVATE koruvan_shop)
