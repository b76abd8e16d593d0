# cpack -G DEB, from the build folder: a Debian package of the two programs and their man pages.
set(CATORDER_MAINTAINER "catorder developers <catorder@example.org>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_PACKAGE_NAME catorder)
set(CPACK_PACKAGE_VENDOR "catorder developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${CATORDER_MAINTAINER}")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "pivotcat and paircat read a count and that many integers from standard input\n\
and write them back to back, in the order whose text is the largest number.\n\
pivotcat uses a partition sort with 64-bit keys; paircat an exchange sort\n\
over all pairs with 32-bit keys.")
include(CPack)
