# CPack runs this after staging the installed files and before making the
# package. A .deb carries a little more than `cmake --install` puts in
# place: the licence as a Debian copyright file, a Debian changelog, and
# the README and the man page compressed, as the Debian tools expect.
# Other packages take the staged files as they are.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(prefix "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docdir "${prefix}/${CPACK_KESTAVO_DOCDIR}")
set(mandir "${prefix}/${CPACK_KESTAVO_MANDIR}")
string(TIMESTAMP now "%a, %d %b %Y %H:%M:%S +0000" UTC)  # honours SOURCE_DATE_EPOCH

function(gzip_in_place file)
  # -n leaves out the name and time, so the same input gives the same bytes.
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endfunction()

# The MIT licence in the machine-readable copyright format, which takes the
# place of LICENSE: its notice line gives the Copyright field, the rest is
# the licence text.
file(STRINGS "${CPACK_RESOURCE_FILE_LICENSE}" licence_lines)
set(holders "")
set(licence_text "")
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(holders "${CMAKE_MATCH_1}")
  elseif(holders STREQUAL "")
    continue()  # the title above the notice
  elseif(line STREQUAL "")
    string(APPEND licence_text " .\n")
  else()
    string(APPEND licence_text " ${line}\n")
  endif()
endforeach()
if(holders STREQUAL "")
  message(FATAL_ERROR "no 'Copyright (c) ...' line in ${CPACK_RESOURCE_FILE_LICENSE}")
endif()
string(REGEX REPLACE "^ \\.\n" "" licence_text "${licence_text}")
file(REMOVE "${docdir}/LICENSE")
file(WRITE "${docdir}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}
Source: ${CPACK_PACKAGE_HOMEPAGE_URL}

Files: *
Copyright: ${holders}
License: Expat
${licence_text}")
file(REMOVE "${docdir}/LICENSE")

file(WRITE "${docdir}/changelog"
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Release ${CPACK_PACKAGE_VERSION}, packaged from the release build.

 -- ${CPACK_PACKAGE_CONTACT}  ${now}
")
gzip_in_place("${docdir}/changelog")
gzip_in_place("${docdir}/README")

# The PAM service lies under /etc, whatever the packaging prefix.
set(staged_pam "${prefix}/etc/pam.d/kestavo")
if(EXISTS "${staged_pam}")
  file(MAKE_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}/etc/pam.d")
  file(RENAME "${staged_pam}" "${CPACK_TEMPORARY_DIRECTORY}/etc/pam.d/kestavo")
  file(REMOVE_RECURSE "${prefix}/etc")
endif()

file(GLOB pages "${mandir}/man*/*")
foreach(page IN LISTS pages)
  gzip_in_place("${page}")
endforeach()
