# Read by cpack as it packages. Every file in the .deb carries a time: the
# time it was staged, unless SOURCE_DATE_EPOCH says otherwise, so that two
# packages of the same source would differ. Where it is unset, the date of
# the changelog's latest entry stands in, as Debian's own package builds do.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND dpkg-parsechangelog -l "${CPACK_CHANGELOG}" -STimestamp
        OUTPUT_VARIABLE timestamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(ENV{SOURCE_DATE_EPOCH} "${timestamp}")
endif()
