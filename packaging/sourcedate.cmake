# Included by the steps that package the program: every file they pack
# carries a time, the time it was made unless SOURCE_DATE_EPOCH says
# otherwise, so that two packages of the same source would differ. Where it
# is unset, the date of the changelog's latest entry stands in, as Debian's
# own package builds do. Sets it in the environment of what they run, and
# source_date_epoch.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND dpkg-parsechangelog -l "${CMAKE_CURRENT_LIST_DIR}/changelog" -STimestamp
        OUTPUT_VARIABLE timestamp OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(ENV{SOURCE_DATE_EPOCH} "${timestamp}")
endif()
set(source_date_epoch $ENV{SOURCE_DATE_EPOCH})
