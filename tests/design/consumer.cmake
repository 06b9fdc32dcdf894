# Installs the runtime into a temporary prefix, then configures, builds and runs a program that
# finds it with find_package(xoStint); checks the pkg-config file and the Designer plug-in's
# place on the way. Arguments (-D): BUILD_DIR, SOURCE_DIR, WORK_DIR, GENERATOR, CXX_FLAGS,
# LINK_FLAGS, DESIGNER (ON when the plug-in is built).
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}\n${err}")
  endif()
  set(run_out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component xoStintRuntime)

# The headers keep the project's folders; the Qt glue of the platform stays out.
foreach(f scaler/xoScaler.h gantt/xoGant.h platform/plForms.h design/xoRegStuff.h)
  file(GLOB_RECURSE found ${prefix}/include/xoStint/${f})
  if(NOT found)
    message(FATAL_ERROR "header not installed: ${f}")
  endif()
endforeach()
file(GLOB_RECURSE glue ${prefix}/include/*plQtGlue.h ${prefix}/include/*plDesign*.h)
if(glue)
  message(FATAL_ERROR "internal headers installed: ${glue}")
endif()

# pkg-config answers paths inside the prefix the files were installed to.
file(GLOB_RECURSE pc ${prefix}/xoStint.pc)
if(NOT pc)
  message(FATAL_ERROR "no xoStint.pc")
endif()
find_program(PKG_CONFIG pkg-config)
if(PKG_CONFIG)
  get_filename_component(pcdir ${pc} DIRECTORY)
  set(ENV{PKG_CONFIG_PATH} ${pcdir})
  run(${PKG_CONFIG} --cflags --libs xoStint)
  string(REGEX MATCH "-I([^ \n]+)" _ "${run_out}")
  if(NOT EXISTS ${CMAKE_MATCH_1}/scaler/xoScaler.h)
    message(FATAL_ERROR "pkg-config include dir is wrong: ${run_out}")
  endif()
  string(REGEX MATCH "-L([^ \n]+)" _ "${run_out}")
  if(NOT EXISTS ${CMAKE_MATCH_1}/libxoStintRuntime.so)
    message(FATAL_ERROR "pkg-config library dir is wrong: ${run_out}")
  endif()
endif()

# The Designer plug-in goes to Qt's plug-in folder (staged here, so nothing outside is touched).
if(DESIGNER)
  set(ENV{DESTDIR} ${WORK_DIR}/stage)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --component xoStintDesigner)
  unset(ENV{DESTDIR})
  file(GLOB_RECURSE plugin ${WORK_DIR}/stage/libxoStintDesign.so)
  if(NOT plugin MATCHES "/designer/libxoStintDesign.so")
    message(FATAL_ERROR "the Designer plug-in was not installed into a designer folder")
  endif()
endif()

run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Debug
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINK_FLAGS}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
message(STATUS "${run_out}")
if(NOT run_out MATCHES "consumer ok")
  message(FATAL_ERROR "the consumer did not run: ${run_out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
