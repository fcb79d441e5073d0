# Picture import, seal materials and the order page: the shop library's share for ordering.
target_sources(koruvan_shop PRIVATE
  cp932_text.h cp932_text.cpp
  picture_import.h picture_import.cpp
  seal_material.h seal_material.cpp
  order_page.h order_page.cpp
  order_paths.h
  shop_order.h shop_order.cpp
)
# Vector pictures are drawn here, within a time budget, rather than by the image reader.
target_sources(koruvan_shop PRIVATE svg_rendering.h svg_rendering.cpp)
target_link_libraries(koruvan_shop PUBLIC Qt6::Svg)
