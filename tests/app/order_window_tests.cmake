target_sources(app_tests PRIVATE
  fake_shop.h
  picture_import_window_test.cpp
  seal_material_window_test.cpp
  order_test.cpp
)
target_link_libraries(app_tests PRIVATE Qt6::HttpServer)
