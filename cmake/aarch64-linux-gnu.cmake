# Builds for arm64 Debian on another Debian machine, with Debian's own cross
# compilers (crossbuild-essential-arm64) and the arm64 libraries that
# multiarch installs beside the machine's own (qt6-base-dev:arm64 and the
# rest): scripts/arm64-suite.sh and scripts/release.sh. Qt's tools (moc, rcc,
# uic) and the build's own (the icon tool) are the machine's; the programs
# built run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(triplet aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(PKG_CONFIG_EXECUTABLE ${triplet}-pkg-config CACHE FILEPATH "pkg-config for arm64")
# CMake finds libraries and CMake packages in the compiler's multiarch
# folder, aarch64-linux-gnu; pkg-config the .pc files there.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
