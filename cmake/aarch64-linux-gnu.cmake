# Builds for arm64 Debian on a Debian machine of another architecture, with
# Debian's own cross compilers (crossbuild-essential-arm64) and the arm64
# libraries that multiarch installs beside the machine's own
# (qt6-base-dev:arm64 and the rest): scripts/arm64.sh and
# scripts/arm64-suite.sh. CMake finds libraries and CMake packages in the
# compiler's multiarch folder, aarch64-linux-gnu, and pkg-config the .pc
# files there; the programs built run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(PKG_CONFIG_EXECUTABLE ${triplet}-pkg-config CACHE FILEPATH "pkg-config for arm64")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# The C library's start files linked into each program are arm64's own
# (libc6-dev:arm64), as in a build on arm64, rather than the cross
# compiler's copies, which carry a package note of their own (of
# cross-toolchain-base) before the program's.
set(CMAKE_EXE_LINKER_FLAGS_INIT -B/usr/lib/${triplet}/)

# Qt's tools (moc, rcc, uic), the Qt that the build's own tool (the icon
# tool) is built with, and the data files of Plasma's Wayland protocols,
# which a test reads, are this machine's, in its own multiarch folder.
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
    OUTPUT_VARIABLE build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${build_multiarch}/cmake)
set(PlasmaWaylandProtocols_DIR /usr/lib/${build_multiarch}/cmake/PlasmaWaylandProtocols)
