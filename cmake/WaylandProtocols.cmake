# Client code for Wayland protocols, generated at build time with
# wayland-scanner: kestavo_wayland_protocol(TARGET XML) adds the protocol's
# glue code to TARGET and its header to TARGET's include path.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KESTAVO_WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(KESTAVO_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(KESTAVO_WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT KESTAVO_WAYLAND_PROTOCOLS_DIR OR NOT KESTAVO_WAYLAND_SCANNER)
  message(FATAL_ERROR "wayland-protocols and wayland-scanner are needed; run scripts/setup.sh")
endif()

function(kestavo_wayland_protocol target xml)
  get_filename_component(name ${xml} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/protocols)
  set(header ${dir}/${name}-client-protocol.h)
  set(code ${dir}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${KESTAVO_WAYLAND_SCANNER} client-header ${xml} ${header}
    DEPENDS ${xml} VERBATIM)
  add_custom_command(OUTPUT ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${KESTAVO_WAYLAND_SCANNER} private-code ${xml} ${code}
    DEPENDS ${xml} VERBATIM)
  target_sources(${target} PRIVATE ${header} ${code})
  target_include_directories(${target} SYSTEM PUBLIC ${dir})
endfunction()
