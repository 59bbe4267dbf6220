# How programs built for Windows run here, under Wine: the widget tests and
# the start-up benchmark.
# Wine makes a prefix of its own in the build folder on its first start and
# would offer to install Mono and Gecko, which nothing here needs. Its drive
# Z: is this machine's root; the programs find Qt's and mingw-w64's libraries
# through WINEPATH.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
    OUTPUT_VARIABLE libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
    OUTPUT_VARIABLE libwinpthread OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
cmake_path(GET libstdcxx PARENT_PATH compiler_dll_dir)
cmake_path(GET libwinpthread PARENT_PATH mingw_dll_dir)
set(dll_dirs ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} ${compiler_dll_dir} ${mingw_dll_dir})

list(TRANSFORM dll_dirs PREPEND Z: OUTPUT_VARIABLE wine_path)
set(wine_prefix ${CMAKE_BINARY_DIR}/wine)
set(wine_settings WINEPREFIX=${wine_prefix} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
# For a test's ENVIRONMENT_MODIFICATION, where a semicolon parts the entries:
# WINEPATH's own semicolons come from appending to it as to a CMake list.
list(TRANSFORM wine_settings REPLACE "^([A-Z]+)=" "\\1=set:" OUTPUT_VARIABLE wine_test_environment)
list(APPEND wine_test_environment WINEPATH=unset:)
foreach(dir IN LISTS wine_path)
    list(APPEND wine_test_environment WINEPATH=cmake_list_append:${dir})
endforeach()
# For a script (scripts/windows-bench.sh): one variable a line.
list(JOIN wine_settings "\n" script_settings)
file(WRITE ${CMAKE_BINARY_DIR}/wine-environment "${script_settings}\nWINEPATH=${wine_path}\n")
