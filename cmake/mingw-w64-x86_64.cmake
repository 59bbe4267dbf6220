# Builds for 64-bit Windows with Debian's mingw-w64 cross compilers: Qt itself
# (scripts/windows-qt.sh) and the program (scripts/windows.sh) alike. The
# compilers are those with POSIX threads, which std::thread and Qt's threads
# need on mingw-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

# Headers and libraries come from mingw-w64's tree, never from this Linux
# machine's; programs (Qt's host tools, the resource compiler) from here.
# Packages are looked for in the prefixes given too, where the Windows Qt lies.
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Programs built for Windows run here under Wine: the widget tests (the
# build itself runs tools built for this machine only).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# The linker stamps each program and library with the time it was linked,
# in its header and in its table of exports, and so every build of Qt gave
# other libraries; without a stamp both hold 0. (strip, which the packages
# run, writes the header's stamp anew, with the release's date.)
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT -Wl,--no-insert-timestamp)
endforeach()
