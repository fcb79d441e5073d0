# Streaming an NC program to machine-sim in acknowledged mode: wall time against the
# simulated motion time.
if(TARGET machine-sim)
  koruvan_add_bench(stream_bench ${CMAKE_CURRENT_LIST_DIR}/stream_bench.cpp)
  target_link_libraries(stream_bench PRIVATE koruvan_engrave_core machine-sim-core)
  add_dependencies(stream_bench machine-sim)
  target_compile_definitions(stream_bench PRIVATE KORUVAN_MACHINE_SIM="$<TARGET_FILE:machine-sim>")
endif()
