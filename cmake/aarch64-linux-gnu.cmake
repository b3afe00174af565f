# Cross build of the Linux self-extractor stub (vnkx) for 64-bit ARM with
# Debian's g++-aarch64-linux-gnu. Only the engine and vnkx are built
# (VNK_STUB_ONLY): the tests run natively, and run this stub under
# qemu-aarch64 (tests/tools/linux_stub_test.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(VNK_STUB_ONLY ON CACHE BOOL "Build the engine and the vnkx stub only")
