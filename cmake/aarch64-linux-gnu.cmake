# The static 64-bit ARM Linux self-extractor stub (scripts/build arm64):
# build/arm64/bin/vnkx, from Debian's g++-aarch64-linux-gnu and musl-dev for
# arm64. Its tests run in the native build, under qemu-aarch64. See
# musl-stub.cmake.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(VNK_STUB_TRIPLET aarch64-linux-gnu)
set(VNK_MUSL_TRIPLET aarch64-linux-musl)
set(VNK_GCC_LIB /usr/lib/gcc-cross/aarch64-linux-gnu/12)
set(VNK_CXX_INCLUDE /usr/aarch64-linux-gnu/include/c++/12)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/musl-stub.cmake)
