# The plan database of the demo, its example and its tests and benchmarks: the plan generator
# (no dependencies beyond the library) and, when SQLite is there (Debian: libsqlite3-dev), the
# database with its binding to a Gantt chart. The library itself never links SQLite.
# Included from every folder that uses them; the targets are made once.
if(NOT TARGET xoDemoPlanGen)
  add_library(xoDemoPlanGen STATIC ${CMAKE_SOURCE_DIR}/demo/xoDemoPlanDbGen.cpp)
  target_link_libraries(xoDemoPlanGen PUBLIC xoStintRuntime)
endif()
