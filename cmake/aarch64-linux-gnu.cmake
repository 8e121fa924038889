# Cross-builds rycheck for 64-bit Arm Linux (package g++-aarch64-linux-gnu);
# the tests run under qemu-aarch64.
#
#   cmake -S . -B build/arm -G Ninja --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(RYCHECK_TRIPLET aarch64-linux-gnu)
set(RYCHECK_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
