# The Designer plug-in's tests load libxoStintDesign.so through Qt's own plug-in machinery.
find_package(Qt6 QUIET COMPONENTS Test)
if(TARGET Qt6::Designer AND TARGET Qt6::UiTools AND TARGET Qt6::Test)
  target_link_libraries(test_design PRIVATE Qt6::Widgets Qt6::UiTools Qt6::Designer Qt6::Test)
  target_compile_definitions(test_design PRIVATE XO_DESIGNER_DIR="${CMAKE_BINARY_DIR}/designer")
  add_dependencies(test_design xoStintDesign)
else()
  target_compile_definitions(test_design PRIVATE XO_NO_DESIGNER)
endif()

# A program built against an installed copy in a temporary prefix.
set(_flags "")
if(XO_SANITIZE)
  set(_flags "-fsanitize=address,undefined -fno-omit-frame-pointer")
endif()
set(_designer OFF)
if(TARGET Qt6::Designer)
  set(_designer ON)
endif()
add_test(NAME design_installed_package
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/consumer
                 -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/design_installed_package
                 -DGENERATOR=${CMAKE_GENERATOR} "-DCXX_FLAGS=${_flags}" "-DLINK_FLAGS=${_flags}"
                 -DDESIGNER=${_designer}
                 -P ${CMAKE_CURRENT_LIST_DIR}/consumer.cmake)
set_tests_properties(design_installed_package PROPERTIES TIMEOUT 300
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/../common/lsan.supp")

# The designer services and the grid's component editor are also tested as units, compiled into
# the test program itself.
target_sources(test_design PRIVATE ${CMAKE_SOURCE_DIR}/platform/plDesign.cpp
                                   ${CMAKE_SOURCE_DIR}/platform/plDesign_CollectionEditor.cpp
                                   ${CMAKE_SOURCE_DIR}/design/xoGrid_Editor.cpp
                                   ${CMAKE_SOURCE_DIR}/design/xoRegStuff_Tables.cpp)
target_link_libraries(test_design PRIVATE Qt6::Widgets)
