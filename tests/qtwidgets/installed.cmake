# Installs the build into a temporary prefix as a user without root rights (CI runs as root: the
# install then runs as "nobody" through setpriv), checks what lands where, then configures, builds
# and runs, against that prefix only, a program with a Designer form compiled by AUTOUIC and
# loaded through QUiLoader, and the examples folder as a project of its own.
# Arguments (-D): BUILD_DIR, CONSUMER_DIR, EXAMPLES_DIR, FORMS_DIR, WORK_DIR, GENERATOR,
# CXX_FLAGS, LINK_FLAGS, PLUGIN_DIR (the plug-in's folder under the prefix).
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}\n${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

# ---- the install, as a user without root rights
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
set(as_user)
if(uid STREQUAL "0")
  find_program(SETPRIV setpriv)
  if(NOT SETPRIV)
    message("SKIP: running as root and setpriv (util-linux) is missing: no way to install as another user")
    return()
  endif()
  set(as_user ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups --)
  execute_process(COMMAND ${as_user} test -r ${BUILD_DIR}/cmake_install.cmake RESULT_VARIABLE readable)
  if(NOT readable EQUAL 0)
    # A build tree inside a folder closed to other users (a clone under /root, say): the install
    # runs as root, and the manifest check below still shows that nothing lands outside the prefix.
    message(STATUS "the build tree cannot be read by user 65534 (nobody): installing as root")
    set(as_user)
  endif()
endif()
if(as_user)
  # The prefix is the other user's; the install records what it wrote in the build tree.
  file(MAKE_DIRECTORY ${prefix})
  file(CHMOD ${prefix} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_WRITE
       GROUP_EXECUTE WORLD_READ WORLD_WRITE WORLD_EXECUTE)
endif()
file(REMOVE ${BUILD_DIR}/install_manifest.txt)
if(as_user)
  file(TOUCH ${BUILD_DIR}/install_manifest.txt)
  file(CHMOD ${BUILD_DIR}/install_manifest.txt PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE WORLD_READ
       WORLD_WRITE)
endif()
run(${as_user} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
message(STATUS "installed into ${prefix} ${as_user}")
# Nothing lands outside the prefix (a system folder, say).
file(STRINGS ${BUILD_DIR}/install_manifest.txt installed)
if(NOT installed)
  message(FATAL_ERROR "the install wrote nothing")
endif()
foreach(f IN LISTS installed)
  string(FIND "${f}" "${prefix}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "installed outside the prefix: ${f}")
  endif()
endforeach()

# ---- what landed where
file(GLOB_RECURSE plugin ${prefix}/*libxoStintDesign.so)
if(NOT PLUGIN_DIR MATCHES "^lib/.*qt6/plugins/designer$" OR NOT plugin STREQUAL "${prefix}/${PLUGIN_DIR}/libxoStintDesign.so")
  message(FATAL_ERROR "the Designer plug-in is not under the prefix's qt6/plugins/designer: ${plugin}")
endif()
foreach(lib xoStintRuntime xoStintWidgets)
  file(GLOB_RECURSE so ${prefix}/*lib${lib}.so.0)
  if(NOT so)
    message(FATAL_ERROR "lib${lib}.so.0 not installed")
  endif()
  run(objdump -p ${so})
  if(NOT run_out MATCHES "SONAME +lib${lib}\\.so\\.0")
    message(FATAL_ERROR "lib${lib}: no versioned SONAME\n${run_out}")
  endif()
endforeach()
foreach(f qtwidgets/XoGanttWidget.h qtwidgets/XoGridWidget.h gantt/xoGant.h)
  if(NOT EXISTS ${prefix}/include/xoStint/${f})
    message(FATAL_ERROR "header not installed: ${f}")
  endif()
endforeach()

# ---- a program with a Designer form, against the prefix only
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_BUILD_TYPE=Debug -DXO_FORMS_DIR=${FORMS_DIR} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run(${WORK_DIR}/consumer/widgets_consumer)
message(STATUS "${run_out}")
if(NOT run_out MATCHES "consumer ok")
  message(FATAL_ERROR "the consumer failed: ${run_out}")
endif()

# ---- the examples, configured on their own as a user would
run(${CMAKE_COMMAND} -S ${EXAMPLES_DIR} -B ${WORK_DIR}/examples -G ${GENERATOR} -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/examples)
foreach(example example_gantt_in_qt example_designer_form)
  run(${WORK_DIR}/examples/${example} --quit-after-ms 300)
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
