# Run by CPack after it made the .deb (CPACK_POST_BUILD_SCRIPTS): adds the Built-Using field for
# the libraries /usr/bin/pelto carries inside it (ICU and the C++ library), which dpkg-shlibdeps
# cannot see. CPack has no variable for that field, so the package is unpacked, given it and
# packed again as root-owned files, as CPack made it.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(work "${deb}.unpacked")
  file(REMOVE_RECURSE "${work}")
  execute_process(COMMAND dpkg-deb -R "${deb}" "${work}" COMMAND_ERROR_IS_FATAL ANY)
  file(READ "${work}/DEBIAN/control" control)
  string(STRIP "${control}" control)
  file(WRITE "${work}/DEBIAN/control" "${control}\nBuilt-Using: ${CPACK_PELTO_BUILT_USING}\n")
  execute_process(COMMAND dpkg-deb --root-owner-group -b "${work}" "${deb}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${work}")
endforeach()
