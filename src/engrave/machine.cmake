# Serial machine link, streaming core and machine window.
target_sources(koruvan_engrave_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/machine_texts.h
  ${CMAKE_CURRENT_LIST_DIR}/machine_lines.h ${CMAKE_CURRENT_LIST_DIR}/machine_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_state.h ${CMAKE_CURRENT_LIST_DIR}/machine_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_transport.h
  ${CMAKE_CURRENT_LIST_DIR}/serial_link.h ${CMAKE_CURRENT_LIST_DIR}/serial_link.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grbl_protocol.h ${CMAKE_CURRENT_LIST_DIR}/grbl_protocol.cpp
  ${CMAKE_CURRENT_LIST_DIR}/machine_session.h ${CMAKE_CURRENT_LIST_DIR}/machine_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stream_progress.h ${CMAKE_CURRENT_LIST_DIR}/stream_progress.cpp)
target_sources(koruvan_engrave_ui PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/machine_window.h ${CMAKE_CURRENT_LIST_DIR}/machine_window.cpp)
