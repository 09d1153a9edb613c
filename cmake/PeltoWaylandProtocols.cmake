# pelto_wayland_protocols(<target> <protocol.xml>...)
# Generates the client header and the interface code of each protocol with wayland-scanner and
# adds them to <target>: the code as its sources, the headers (named <protocol>-client-protocol.h
# after the XML file) in its public include path.
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

function(pelto_wayland_protocols target)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  file(MAKE_DIRECTORY ${out})
  foreach(xml ${ARGN})
    get_filename_component(name ${xml} NAME_WE)
    set(header ${out}/${name}-client-protocol.h)
    set(code ${out}/${name}-protocol.c)
    add_custom_command(
      OUTPUT ${header}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
      DEPENDS ${xml}
      COMMENT "Generating ${name}-client-protocol.h"
      VERBATIM)
    add_custom_command(
      OUTPUT ${code}
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml}
      COMMENT "Generating ${name}-protocol.c"
      VERBATIM)
    target_sources(${target} PRIVATE ${header} ${code})
  endforeach()
  target_include_directories(${target} PUBLIC ${out})
endfunction()
