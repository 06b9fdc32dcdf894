# A chart bound to a plan in an SQLite file. The binding and the plan file come from the demo's
# sources (demo/xoDemoPlanDb*), compiled into the example as an application would compile its own
# units; SQLite is Debian's libsqlite3-dev. Without SQLite the example is left out.
find_package(SQLite3 QUIET)
if(SQLite3_FOUND)
  set(XO_PLANDB_SRC ${CMAKE_CURRENT_LIST_DIR}/../../demo)
  add_executable(example_plan_database ${CMAKE_CURRENT_LIST_DIR}/main.cpp
                 ${XO_PLANDB_SRC}/xoDemoPlanDbGen.cpp ${XO_PLANDB_SRC}/xoDemoPlanDbStore.cpp
                 ${XO_PLANDB_SRC}/xoDemoPlanDbGantt.cpp)
  target_include_directories(example_plan_database PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../..)
  target_link_libraries(example_plan_database PRIVATE xoStint::xoStintRuntime SQLite::SQLite3)
  if(XO_BUILD_TESTS AND TARGET xoStintRuntime)
    add_test(NAME example_plan_database COMMAND example_plan_database
             ${CMAKE_BINARY_DIR}/example_plan_database.db --quit-after-ms 500)
    set_tests_properties(example_plan_database PROPERTIES TIMEOUT 120 ENVIRONMENT
      "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/common/lsan.supp")
  endif()
else()
  message(STATUS "SQLite 3 not found: example_plan_database is not built")
endif()
