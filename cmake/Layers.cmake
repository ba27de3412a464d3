# The layers' headers, each offered only to the targets that link its layer.
#
# Sources include headers by their folder ("store/Calendar.h"), but no target has the project's root
# on its include path. Each layer instead lays out links to its own headers under those same names
# in a folder of the build tree, which is an include path of the layer and of whatever links it. So a
# header of a layer one does not link is simply not found, and the compiler stops at the #include.
#
# kalvena_layer_headers(<target> <folder> [HEADERS h...] [EXCLUDE h...] [PRIVATE h...])
#   Offers the headers of <folder> (relative to the project root, searched recursively) to <target>
#   and to every target that links it. HEADERS names the headers instead of taking all of the folder,
#   EXCLUDE leaves some out (those of another layer sharing the folder), PRIVATE keeps some for the
#   target's own sources. Header names are relative to <folder>.
function(kalvena_layer_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "HEADERS;EXCLUDE;PRIVATE")
  set(source ${PROJECT_SOURCE_DIR}/${folder})
  if(arg_HEADERS)
    set(headers ${arg_HEADERS})
  else()
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h)
  endif()
  if(arg_EXCLUDE)
    list(REMOVE_ITEM headers ${arg_EXCLUDE})
  endif()
  if(arg_PRIVATE)
    list(REMOVE_ITEM headers ${arg_PRIVATE})
  endif()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(public_scope INTERFACE)
  else()
    set(public_scope PUBLIC)
  endif()

  foreach(part public private)
    if(part STREQUAL "public")
      set(part_headers ${headers})
      set(scope ${public_scope})
    else()
      set(part_headers ${arg_PRIVATE})
      set(scope PRIVATE)
    endif()
    set(root ${CMAKE_BINARY_DIR}/layers/${target}/${part})
    # Made anew at every configure, so a header that left the layer leaves its folder too.
    file(REMOVE_RECURSE ${root}/${folder})
    if(NOT part_headers)
      continue()
    endif()
    foreach(header IN LISTS part_headers)
      if(NOT EXISTS ${source}/${header})
        message(FATAL_ERROR "${target}: no header ${folder}/${header}")
      endif()
      get_filename_component(dir ${root}/${folder}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK ${source}/${header} ${root}/${folder}/${header} SYMBOLIC)
    endforeach()
    target_include_directories(${target} ${scope} $<BUILD_INTERFACE:${root}>)
  endforeach()
endfunction()
