# The program's layers, each a static library of one folder of src/ (an interface library when the
# folder holds headers only), with the arrows the design allows and no others. Each layer names
# its direct dependencies:
#
#   data                                  the records and file formats (no Qt)
#   core     <- data                      the editor core, field schema, table engine (no Qt)
#   cli      <- core                      vudcli
#   prompts                               the modal prompts' interface (Qt, headers only)
#   sheets                                the tab strip
#   icons    <- data, sheets              the icon picker
#   pages    <- core, icons, sheets, prompts
#   tables   <- core, prompts             the data tables window (no page)
#   app      <- pages, tables             the main window and the program
#
# A layer's headers are included as "<layer>/X.h" from an include root of its own: a folder of the
# build tree holding only a link to the layer's source folder. A target sees the roots of the
# layers it links and of nothing else, so an include that crosses an arrow the other way (pages
# including the app, the data library including the core) fails to compile.
function(vud_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "QT" "TARGET" "LINKS;EXTRA_SOURCES")
  if(NOT LAYER_TARGET)
    set(LAYER_TARGET vud${layer})
  endif()
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${layer}/*.cpp
       ${PROJECT_SOURCE_DIR}/src/${layer}/*.h)
  list(FILTER sources EXCLUDE REGEX ".*/main\\.cpp$")
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX ".*\\.cpp$")
  if(NOT compiled AND NOT LAYER_EXTRA_SOURCES)
    add_library(${LAYER_TARGET} INTERFACE)
    target_include_directories(${LAYER_TARGET} INTERFACE ${root})
    target_link_libraries(${LAYER_TARGET} INTERFACE ${LAYER_LINKS})
    if(LAYER_QT)
      target_compile_definitions(${LAYER_TARGET} INTERFACE QT_NO_CAST_FROM_ASCII
                                 QT_NO_CAST_TO_ASCII)
    endif()
    return()
  endif()
  add_library(${LAYER_TARGET} STATIC ${sources} ${LAYER_EXTRA_SOURCES})
  target_include_directories(${LAYER_TARGET} PUBLIC ${root})
  target_link_libraries(${LAYER_TARGET} PUBLIC ${LAYER_LINKS})
  if(LAYER_QT)
    set_target_properties(${LAYER_TARGET} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_compile_definitions(${LAYER_TARGET} PUBLIC QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
  endif()
endfunction()
