# The program's layers, each a static library of one folder of src/, with the arrows the design
# allows and no others:
#
#   data  <-  core  <-  pages  <-  tables  <-  app     cli: on core (and data)
#   data  <-  icons <-  pages                          sheets <- icons, pages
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
  add_library(${LAYER_TARGET} STATIC ${sources} ${LAYER_EXTRA_SOURCES})
  target_include_directories(${LAYER_TARGET} PUBLIC ${root})
  target_link_libraries(${LAYER_TARGET} PUBLIC ${LAYER_LINKS})
  if(LAYER_QT)
    set_target_properties(${LAYER_TARGET} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_compile_definitions(${LAYER_TARGET} PUBLIC QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
  endif()
endfunction()
