# NC program: carving plane, carving passes, program text, set-up program, toolpath summary
# (core) and the engraving parameter panel (ui).
target_sources(koruvan_engrave_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/nc_texts.h
  ${CMAKE_CURRENT_LIST_DIR}/toolpath_summary.h ${CMAKE_CURRENT_LIST_DIR}/toolpath_summary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/motion_model.h ${CMAKE_CURRENT_LIST_DIR}/motion_model.cpp
)
target_sources(koruvan_engrave_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/machine_transform.h ${CMAKE_CURRENT_LIST_DIR}/machine_transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/carving_passes.h ${CMAKE_CURRENT_LIST_DIR}/carving_passes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nc_program.h ${CMAKE_CURRENT_LIST_DIR}/nc_program.cpp
)
target_sources(koruvan_engrave_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/nc_panel.h ${CMAKE_CURRENT_LIST_DIR}/nc_panel.cpp
)
