# Installation the way Qt's own libraries are installed:
#   lib/libxoStintRuntime.so.0 and lib/libxoStintWidgets.so.0 (with their .so links),
#   include/xoStint/<folder>/<header>.h (included as in the project, "scaler/xoScaler.h",
#   "qtwidgets/XoGanttWidget.h"), lib/cmake/xoStint (find_package(xoStint [COMPONENTS Widgets]),
#   targets xoStint::xoStintRuntime and xoStint::xoStintWidgets), lib/pkgconfig/xoStint.pc and
#   xoStintWidgets.pc, and the Designer plug-in (cmake/xoDesignPlugin.cmake). Everything is
#   relocatable and stays under the prefix: cmake --install --prefix DIR works without root.
include(CMakePackageConfigHelpers)

set(XO_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/xoStint)

set_target_properties(xoStintWidgets PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS xoStintRuntime xoStintWidgets EXPORT xoStintTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT xoStintRuntime
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT xoStintRuntime)

# The public headers of the runtime's folders; the platform's Qt glue (platform/internal) and
# the Designer services (design-time only) stay out.
foreach(dir platform foundation model gridengine grid scaler gantt schedule tree layoutcontrols printing design qtwidgets)
  file(GLOB _headers ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  if(dir STREQUAL "design") # of the design units, the runtime holds only the entry point
    set(_headers ${CMAKE_SOURCE_DIR}/design/xoRegStuff.h)
  endif()
  list(FILTER _headers EXCLUDE REGEX "/platform/plDesign[^/]*\\.h$")
  if(_headers)
    install(FILES ${_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/xoStint/${dir} COMPONENT xoStintRuntime)
  endif()
endforeach()

install(EXPORT xoStintTargets NAMESPACE xoStint:: FILE xoStintTargets.cmake
        DESTINATION ${XO_INSTALL_CMAKEDIR} COMPONENT xoStintRuntime)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/xoStintConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/xoStintConfig.cmake
                              INSTALL_DESTINATION ${XO_INSTALL_CMAKEDIR}
                              PATH_VARS XO_DESIGNER_INSTALL_DIR)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/xoStintConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/xoStintConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/xoStintConfigVersion.cmake
        DESTINATION ${XO_INSTALL_CMAKEDIR} COMPONENT xoStintRuntime)

# pkg-config: the prefix is found from the .pc file's own place, so it follows --prefix.
file(RELATIVE_PATH XO_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" XO_PC_TO_PREFIX "${XO_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/xoStint.pc.in ${CMAKE_CURRENT_BINARY_DIR}/xoStint.pc @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/xoStintWidgets.pc.in ${CMAKE_CURRENT_BINARY_DIR}/xoStintWidgets.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/xoStint.pc ${CMAKE_CURRENT_BINARY_DIR}/xoStintWidgets.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT xoStintRuntime)
