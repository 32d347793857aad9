# Layers the build enforces.
#
# quarvel_layer(TARGET FOLDER) gives TARGET the include root of FOLDER: a
# folder in the build tree that holds only FOLDER (a link to the source
# folder), so "pdf/syntax/parser.h" resolves for the target and for whoever
# links it, and for nobody else. A source can therefore include only the
# headers of its own folder and of the targets it links.
#
# quarvel_check_layers() runs after every target is defined: it reads
# layers.txt, the table of which folder may use which, and stops the
# configuration when a target links a target of a folder its own folder may
# not use.

set(QUARVEL_LAYER_TABLE ${CMAKE_SOURCE_DIR}/layers.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUARVEL_LAYER_TABLE})

function(quarvel_include_root folder out)
  string(REPLACE "/" "_" flat "${folder}")
  set(root ${CMAKE_BINARY_DIR}/layers/${flat})
  set(link ${root}/${folder})
  if(NOT EXISTS ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

function(quarvel_layer target folder)
  quarvel_include_root(${folder} root)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
  set_property(TARGET ${target} PROPERTY QUARVEL_FOLDER ${folder})
  set_property(GLOBAL APPEND PROPERTY QUARVEL_LAYERED_TARGETS ${target})
endfunction()

function(quarvel_check_layers)
  file(STRINGS ${QUARVEL_LAYER_TABLE} lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    if(line MATCHES "^[ \t]*([^: \t]+)[ \t]*:(.*)$")
      set(folder ${CMAKE_MATCH_1})
      string(STRIP "${CMAKE_MATCH_2}" uses)
      string(REGEX REPLACE "[ \t]+" ";" uses "${uses}")
      string(REPLACE "/" "_" key "${folder}")
      set(allowed_${key} "${uses}")
      set(listed_${key} TRUE)
    endif()
  endforeach()
  get_property(targets GLOBAL PROPERTY QUARVEL_LAYERED_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} QUARVEL_FOLDER)
    string(REPLACE "/" "_" key "${folder}")
    if(NOT listed_${key})
      message(FATAL_ERROR "layers: ${target} is in ${folder}, which layers.txt does not list")
    endif()
    if("*" IN_LIST allowed_${key})
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${target} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(used IN LISTS links)
      # Generator expressions such as $<LINK_LIBRARY:WHOLE_ARCHIVE,x> name x.
      string(REGEX REPLACE "^\\$<[A-Z_]+:([A-Z_]+,)?([^>]+)>$" "\\2" used "${used}")
      if(NOT TARGET ${used})
        continue()
      endif()
      get_target_property(used_folder ${used} QUARVEL_FOLDER)
      if(NOT used_folder OR used_folder STREQUAL folder)
        continue()
      endif()
      if(NOT used_folder IN_LIST allowed_${key})
        message(FATAL_ERROR "layers: ${target} (${folder}) links ${used} (${used_folder}), "
                            "but layers.txt does not let ${folder} use ${used_folder}")
      endif()
    endforeach()
  endforeach()
endfunction()
