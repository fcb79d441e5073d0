# The local shop's material, order and cart endpoints, and the order round trip in a real
# browser (headless Chromium through chromedriver; a browser that cannot start fails it).
koruvan_add_test(shop_orders_tests ${CMAKE_CURRENT_LIST_DIR}/shop_orders_test.cpp
                 ${CMAKE_CURRENT_LIST_DIR}/shop_endpoints_test.cpp)
target_link_libraries(shop_orders_tests PRIVATE shop-server-core)
add_test(NAME order_round_trip
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_LIST_DIR}/order_round_trip.py
                 --server $<TARGET_FILE:shop-server> --cli $<TARGET_FILE:koruvan-cli>)
set_tests_properties(order_round_trip PROPERTIES TIMEOUT 240)

