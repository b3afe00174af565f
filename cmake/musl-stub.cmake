# The Linux self-extractor stub, static over musl, from a toolchain file
# that sets VNK_STUB_TRIPLET (the compiler's), VNK_MUSL_TRIPLET and
# VNK_GCC_LIB (where GCC keeps its crt files and runtimes). The C library
# is musl's (Debian's musl-dev): a static program with GNU's C library
# weighs more than the 512 KiB within which an appended archive must
# start; with musl the stub is well below that. The C++ runtime is GCC's own,
# with the two shims of cmake/musl.
set(CMAKE_SYSTEM_NAME Linux)
set(VNK_STUB_ONLY ON CACHE BOOL "Build the engine and the vnkx stub only")

set(VNK_GCC_VERSION 12)
set(musl_include /usr/include/${VNK_MUSL_TRIPLET})
set(musl_lib /usr/lib/${VNK_MUSL_TRIPLET})
set(common_flags "-nostdinc -isystem ${VNK_GCC_LIB}/include -isystem ${musl_include} -include ${CMAKE_CURRENT_LIST_DIR}/musl/musl-glibc-compat.h")
set(CMAKE_C_FLAGS_INIT "${common_flags}")
set(CMAKE_CXX_FLAGS_INIT "-nostdinc -isystem ${VNK_CXX_INCLUDE} -isystem ${VNK_CXX_INCLUDE}/${VNK_STUB_TRIPLET} -isystem /usr/include/${VNK_STUB_TRIPLET}/c++/${VNK_GCC_VERSION} ${common_flags}")

# Startup files around the objects, in the order their .init and .fini
# pieces must be joined; the libraries in one group.
set(crt_begin "${musl_lib}/crt1.o ${musl_lib}/crti.o ${VNK_GCC_LIB}/crtbeginT.o")
set(crt_end "${VNK_GCC_LIB}/crtend.o ${musl_lib}/crtn.o")
set(runtime "-Wl,--start-group ${VNK_GCC_LIB}/libstdc++.a ${VNK_GCC_LIB}/libgcc.a ${VNK_GCC_LIB}/libgcc_eh.a ${musl_lib}/libc.a -Wl,--end-group")
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> -static -nostdlib <LINK_FLAGS> ${crt_begin} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${runtime} ${crt_end}")
set(VNK_MUSL_SHIM ${CMAKE_CURRENT_LIST_DIR}/musl/musl_runtime_shim.cpp)
