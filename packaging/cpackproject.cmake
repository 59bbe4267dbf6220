# Read by cpack as it packages: the files in the .deb carry the release's
# date.
include(${CMAKE_CURRENT_LIST_DIR}/sourcedate.cmake)
