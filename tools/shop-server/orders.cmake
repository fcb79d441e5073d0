# The material, order and cart endpoints: catalogue, order book and pages (no HTTP), and
# the routes that serve them.
qt_add_resources(shop-server-core shop_catalogue PREFIX /shop-server BASE data FILES data/catalogue.tsv)
target_sources(shop-server-core PRIVATE
  src/shop_catalogue.h src/shop_catalogue.cpp
  src/order_book.h src/order_book.cpp
  src/shop_pages.h src/shop_pages.cpp
  src/order_endpoints.cpp
)
target_link_libraries(shop-server-core PUBLIC koruvan_shop)
