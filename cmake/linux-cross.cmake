# The shared part of the cross-builds for other Linux machines, with Debian's
# cross compilers (g++-TRIPLET) and their libraries under /usr/TRIPLET. The
# tests run under qemu's user-mode emulator (package qemu-user), started
# explicitly: no binfmt registration is needed. Set RYCHECK_TRIPLET,
# CMAKE_SYSTEM_PROCESSOR and RYCHECK_QEMU before including this file.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${RYCHECK_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${RYCHECK_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${RYCHECK_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# By its bare name, as packagers' toolchain files name it: the tests look it
# up on the PATH, and configuring says so when it is not installed.
set(CMAKE_CROSSCOMPILING_EMULATOR ${RYCHECK_QEMU} -L /usr/${RYCHECK_TRIPLET})
