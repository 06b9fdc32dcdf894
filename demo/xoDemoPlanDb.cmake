# The plan database of the demo, its example and its tests and benchmarks: the plan generator
# (no dependencies beyond the library) and, when SQLite is there (Debian: libsqlite3-dev), the
# database with its binding to a Gantt chart. The library itself never links SQLite.
# Included from every folder that uses them; the targets are made once (SQLite's imported target
# is looked for in each folder: imported targets are seen only where they were found).
find_package(SQLite3 QUIET)
if(NOT TARGET xoDemoPlanGen)
  add_library(xoDemoPlanGen STATIC ${CMAKE_SOURCE_DIR}/demo/xoDemoPlanDbGen.cpp)
  target_link_libraries(xoDemoPlanGen PUBLIC xoStintRuntime)
  if(SQLite3_FOUND)
    add_library(xoDemoPlanDb STATIC ${CMAKE_SOURCE_DIR}/demo/xoDemoPlanDbStore.cpp
                                    ${CMAKE_SOURCE_DIR}/demo/xoDemoPlanDbGantt.cpp)
    target_link_libraries(xoDemoPlanDb PUBLIC xoDemoPlanGen SQLite::SQLite3)
  else()
    message(STATUS "SQLite 3 not found (Debian: libsqlite3-dev): the plan database is not built")
  endif()
endif()
