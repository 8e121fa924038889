# Cross-builds rycheck for IBM Z Linux (package g++-s390x-linux-gnu), a
# big-endian machine; the tests run under qemu-s390x.
#
#   cmake -S . -B build/s390x -G Ninja --toolchain cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(RYCHECK_TRIPLET s390x-linux-gnu)
set(RYCHECK_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
