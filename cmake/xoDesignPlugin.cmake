# The design-time library is a Qt Designer plug-in: the platform's Designer services (built into
# it alone) on Qt Designer's plug-in interfaces. It lands in <build>/designer, a folder that
# QUiLoader and Qt Designer can be pointed at, and installs into Qt's own plug-in folder.
file(GLOB XO_DESIGNER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/plDesign*.cpp)
if(NOT TARGET Qt6::Designer)
  message(STATUS "Qt Designer's plug-in interfaces not found (qt6-tools-dev): the design-time library is built without them")
  list(FILTER XO_DESIGNER_SOURCES EXCLUDE REGEX "plDesign_Plugin\\.cpp$")
endif()
target_sources(xoStintDesign PRIVATE ${XO_DESIGNER_SOURCES})
set_target_properties(xoStintDesign PROPERTIES AUTOMOC ON LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/designer)
target_compile_definitions(xoStintDesign PRIVATE QT_NO_KEYWORDS)
# The plug-in holds a whole copy of the library; a program that also links the runtime library
# must not have the plug-in's calls bound to the runtime's copy (its Register registers nothing).
target_link_options(xoStintDesign PRIVATE -Wl,-Bsymbolic)
if(TARGET Qt6::Designer)
  target_link_libraries(xoStintDesign PRIVATE Qt6::Designer)
  set(XO_DESIGNER_PLUGIN_DIR "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/designer" CACHE PATH
      "Where cmake --install puts the Qt Designer plug-in (libxoStintDesign.so)")
  install(TARGETS xoStintDesign LIBRARY DESTINATION ${XO_DESIGNER_PLUGIN_DIR} COMPONENT xoStintDesigner)
endif()
