target_sources(koruvan_engrave_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/machine_window.h ${CMAKE_CURRENT_LIST_DIR}/machine_window.cpp)
