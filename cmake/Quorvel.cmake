# Helpers that keep every plug-in built the same way.
#
# The build stages a runnable tree under ${QUORVEL_STAGE_DIR}:
#   bin/      quorvel, quorvel-cli
#   lib/      the shared support libraries (platform, virtual board)
#   drivers/  portlatch.so, portlatchb.so
#   modules/  <name>.so and <NAME>.cfg

set(QUORVEL_STAGE_DIR ${CMAKE_BINARY_DIR}/stage CACHE INTERNAL "")
set(QUORVEL_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/quorvel CACHE INTERNAL "")

# A shared support library used by the program and the plug-ins.
function(quorvel_support_library target)
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${QUORVEL_STAGE_DIR}/lib
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} LIBRARY DESTINATION ${QUORVEL_INSTALL_PLUGINDIR}/lib)
endfunction()

# quorvel_plugin(<target> KIND module|driver SOURCES ... EXPORTS sym ... [LIBS ...])
# Builds <target>.so (no lib prefix) that exports exactly EXPORTS.
function(quorvel_plugin target)
  cmake_parse_arguments(P "" "KIND" "SOURCES;EXPORTS;LIBS" ${ARGN})
  if(P_KIND STREQUAL "module")
    set(dir modules)
  elseif(P_KIND STREQUAL "driver")
    set(dir drivers)
  else()
    message(FATAL_ERROR "quorvel_plugin: KIND must be module or driver")
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  list(JOIN P_EXPORTS "; " globals)
  file(WRITE ${script} "{ global: ${globals}; local: *; };\n")
  add_library(${target} SHARED ${P_SOURCES})
  target_link_libraries(${target} PRIVATE quorvel_abi ${P_LIBS})
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  if(NOT QUORVEL_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    LINK_DEPENDS ${script}
    LIBRARY_OUTPUT_DIRECTORY ${QUORVEL_STAGE_DIR}/${dir}
    BUILD_RPATH "$ORIGIN/../lib"
    INSTALL_RPATH "$ORIGIN/lib")
  install(TARGETS ${target} LIBRARY DESTINATION ${QUORVEL_INSTALL_PLUGINDIR})
endfunction()

# quorvel_chip_list(<module-target> <file>): stage and install a chip list beside its module.
function(quorvel_chip_list target file)
  get_filename_component(name ${file} NAME)
  set(out ${QUORVEL_STAGE_DIR}/modules/${name})
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${out}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  add_custom_target(${target}_chiplist ALL DEPENDS ${out})
  add_dependencies(${target} ${target}_chiplist)
  install(FILES ${file} DESTINATION ${QUORVEL_INSTALL_PLUGINDIR})
endfunction()

# Adds every immediate subdirectory that has a CMakeLists.txt ("common" and
# "core" first), so that each team folder joins the build on its own.
function(quorvel_add_subdirectories)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(first core common)
    if(first IN_LIST children)
      list(REMOVE_ITEM children ${first})
      list(PREPEND children ${first})
    endif()
  endforeach()
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
