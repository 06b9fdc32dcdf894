# The widget classes' tests link the widget library and load forms through QUiLoader with the
# build's Designer plug-in.
find_package(Qt6 QUIET COMPONENTS UiTools Test)
target_link_libraries(test_qtwidgets PRIVATE xoStintWidgets Qt6::Widgets Qt6::Test)
if(TARGET Qt6::UiTools AND TARGET Qt6::Designer)
  target_link_libraries(test_qtwidgets PRIVATE Qt6::UiTools)
  target_compile_definitions(test_qtwidgets PRIVATE XO_DESIGNER_DIR="${CMAKE_BINARY_DIR}/designer"
                                                    XO_FORMS_DIR="${CMAKE_CURRENT_LIST_DIR}/forms")
  add_dependencies(test_qtwidgets xoStintDesign)
else()
  target_compile_definitions(test_qtwidgets PRIVATE XO_NO_DESIGNER XO_FORMS_DIR="${CMAKE_CURRENT_LIST_DIR}/forms")
endif()

# The installed package from an application's point of view (tests/qtwidgets/installed.cmake).
set(_flags "")
if(XO_SANITIZE)
  set(_flags "-fsanitize=address,undefined -fno-omit-frame-pointer")
endif()
if(TARGET Qt6::UiTools AND TARGET Qt6::Designer)
  add_test(NAME qtwidgets_installed_package
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DCONSUMER_DIR=${CMAKE_CURRENT_LIST_DIR}/consumer
                   -DEXAMPLES_DIR=${CMAKE_SOURCE_DIR}/examples
                   -DFORMS_DIR=${CMAKE_CURRENT_LIST_DIR}/forms
                   -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/qtwidgets_installed_package
                   -DGENERATOR=${CMAKE_GENERATOR} "-DCXX_FLAGS=${_flags}" "-DLINK_FLAGS=${_flags}"
                   -DPLUGIN_DIR=${XO_DESIGNER_INSTALL_DIR}
                   -P ${CMAKE_CURRENT_LIST_DIR}/installed.cmake)
  set_tests_properties(qtwidgets_installed_package PROPERTIES TIMEOUT 600 SKIP_REGULAR_EXPRESSION "SKIP: "
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/../common/lsan.supp")
endif()
