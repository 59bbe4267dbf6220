# Read by cpack as it packages: the files in the .deb carry the release's
# date.
include(${CMAKE_CURRENT_LIST_DIR}/sourcedate.cmake)
# dpkg-shlibdeps finds the libraries that the program needs among those of
# the package's architecture, which in a cross build is not this machine's.
set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
