# cpack -G DEB, from the build folder: a Debian package of the two programs, their man pages, the
# copyright file and the changelog, which Debian's lintian accepts without an error or a warning.

# usr/share/doc/catorder/copyright in Debian's machine-readable format, made from LICENSE so that
# the license text is kept in one file.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+)$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the license's terms")
endif()
set(copyright_holders "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" license_terms)
string(REPLACE "\n\n" "\n.\n" license_terms "${license_terms}")
string(REPLACE "\n" "\n " license_terms "${license_terms}")
file(CONFIGURE OUTPUT copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${copyright_holders}
License: MIT
 ${license_terms}
")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# NEWS.md's released versions, as the Debian changelog that a native package carries.
set(CATORDER_MAINTAINER "catorder developers <catorder@example.org>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")
add_custom_command(OUTPUT changelog.gz
  COMMAND ${CMAKE_COMMAND} -DNEWS=${PROJECT_SOURCE_DIR}/NEWS.md -DOUTPUT=changelog
          -DPACKAGE=${PROJECT_NAME} -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${CATORDER_MAINTAINER}
          -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
  COMMAND gzip -9nf changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
  COMMENT "Writing NEWS.md as the package's changelog"
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME catorder)
set(CPACK_PACKAGE_VENDOR "catorder developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${CATORDER_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "pivotcat and paircat read a count and that many integers from standard input\n\
and write them back to back, in the order whose text is the largest number.\n\
pivotcat uses a partition sort with 64-bit keys; paircat an exchange sort\n\
over all pairs with 32-bit keys.")
set(CPACK_CATORDER_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_staging.cmake)
include(CPack)

if(BUILD_TESTING)
  add_test(NAME Package.ChangelogFromNews
           COMMAND sh ${PROJECT_SOURCE_DIR}/tests/debian_changelog_test.sh
                   ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake)
endif()
