# The folders of src/ by rank, read from src/layers.txt: the one table that
# the build and scripts/check-layers share.

function(korvane_read_layers)
  file(STRINGS ${CMAKE_SOURCE_DIR}/src/layers.txt lines REGEX "^[0-9]")
  set(folders)
  set(logic)
  foreach(line ${lines})
    string(REGEX MATCH "^([0-9]+)[ \t]+([a-z]+)" _ "${line}")
    set(rank ${CMAKE_MATCH_1})
    set(folder ${CMAKE_MATCH_2})
    set(KORVANE_RANK_OF_${folder} ${rank} PARENT_SCOPE)
    list(APPEND folders ${folder})
    if(NOT folder STREQUAL "ui" AND NOT folder STREQUAL "app")
      list(APPEND logic ${folder})
    endif()
  endforeach()
  set(KORVANE_LAYER_FOLDERS ${folders} PARENT_SCOPE)
  set(KORVANE_LOGIC_FOLDERS ${logic} PARENT_SCOPE)
endfunction()

# korvane_add_layer(folder [EXCLUDE_REGEX regex]): the static library
# korvane_<folder> of every source under src/<folder>, linked to the
# libraries of every lower rank and to the Qt modules in KORVANE_QT_OF_<folder>.
# A folder that holds no source yet makes no library.
function(korvane_add_layer folder)
  cmake_parse_arguments(ARG "" "EXCLUDE_REGEX" "" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/src/${folder}/*.h)
  if(ARG_EXCLUDE_REGEX)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE_REGEX}")
  endif()
  if(NOT sources)
    return()
  endif()
  add_library(korvane_${folder} STATIC ${sources})
  target_link_libraries(korvane_${folder} PUBLIC Qt6::Core ${KORVANE_QT_OF_${folder}})
  set(rank ${KORVANE_RANK_OF_${folder}})
  foreach(lower ${KORVANE_LAYER_FOLDERS})
    if(KORVANE_RANK_OF_${lower} LESS rank AND TARGET korvane_${lower})
      target_link_libraries(korvane_${folder} PUBLIC korvane_${lower})
    endif()
  endforeach()
endfunction()
