# The design-time library is a Qt Designer plug-in offering the Qt widget classes of the
# components (qtwidgets/). It lands in <build>/designer, a folder that QUiLoader and Qt Designer
# can be pointed at, and installs under the prefix as Qt's own plug-ins do:
# <prefix>/lib/<arch>/qt6/plugins/designer (QT_PLUGIN_PATH=<prefix>/lib/<arch>/qt6/plugins).
set_target_properties(xoStintDesign PROPERTIES AUTOMOC ON LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/designer)
target_compile_definitions(xoStintDesign PRIVATE QT_NO_KEYWORDS)
# The runtime library has an entry point of the same name that registers nothing: the plug-in's
# own calls must reach its own.
target_link_options(xoStintDesign PRIVATE -Wl,-Bsymbolic)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(_xo_plugin_dir lib/${CMAKE_LIBRARY_ARCHITECTURE}/qt6/plugins/designer)
else()
  set(_xo_plugin_dir lib/qt6/plugins/designer)
endif()
set(XO_DESIGNER_INSTALL_DIR ${_xo_plugin_dir} CACHE STRING
    "Where cmake --install puts the Qt Designer plug-in (libxoStintDesign.so), relative to the prefix")
if(TARGET Qt6::Designer)
  target_sources(xoStintDesign PRIVATE ${CMAKE_SOURCE_DIR}/platform/plDesign_Plugin.cpp)
  target_link_libraries(xoStintDesign PRIVATE Qt6::Designer)
  # Installed, the plug-in finds the library folder from its own place.
  if(IS_ABSOLUTE ${XO_DESIGNER_INSTALL_DIR})
    set(_xo_rpath ${CMAKE_INSTALL_FULL_LIBDIR})
  else()
    file(RELATIVE_PATH _xo_rel /${XO_DESIGNER_INSTALL_DIR} /${CMAKE_INSTALL_LIBDIR})
    set(_xo_rpath "$ORIGIN/${_xo_rel}")
  endif()
  set_target_properties(xoStintDesign PROPERTIES INSTALL_RPATH "${_xo_rpath}")
  install(TARGETS xoStintDesign LIBRARY DESTINATION ${XO_DESIGNER_INSTALL_DIR} COMPONENT xoStintDesigner)
else()
  message(STATUS "Qt Designer's plug-in interfaces not found (qt6-tools-dev): the design-time library is built without them")
endif()
