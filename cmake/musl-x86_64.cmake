# The static x86-64 Linux self-extractor stub (scripts/build stub):
# build/stub/bin/vnkx. See musl-stub.cmake.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(VNK_STUB_TRIPLET x86_64-linux-gnu)
set(VNK_MUSL_TRIPLET x86_64-linux-musl)
set(VNK_GCC_LIB /usr/lib/gcc/x86_64-linux-gnu/12)
set(VNK_CXX_INCLUDE /usr/include/c++/12)
include(${CMAKE_CURRENT_LIST_DIR}/musl-stub.cmake)
