target_sources(shop_tests PRIVATE
  picture_import_test.cpp
  seal_material_test.cpp
  order_page_test.cpp
)
