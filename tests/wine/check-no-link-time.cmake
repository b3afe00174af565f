# cmake -DFILE=MODULE -P check-no-link-time.cmake: fails when the PE file's
# header holds a link time (a non-zero TimeDateStamp), which would make every
# build of the module, and every installer made with it, differ.
file(READ "${FILE}" pe_offset_hex OFFSET 60 LIMIT 4 HEX)
# Little-endian: the four bytes reversed.
string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" pe_offset_hex "${pe_offset_hex}")
math(EXPR pe_offset "0x${pe_offset_hex}")
file(READ "${FILE}" signature OFFSET ${pe_offset} LIMIT 4 HEX)
if(NOT signature STREQUAL "50450000")
  message(FATAL_ERROR "${FILE}: no PE header at ${pe_offset}")
endif()
# The COFF header after the signature: machine (2 bytes), section count (2), then the time.
math(EXPR stamp_offset "${pe_offset} + 8")
file(READ "${FILE}" stamp OFFSET ${stamp_offset} LIMIT 4 HEX)
if(NOT stamp STREQUAL "00000000")
  message(FATAL_ERROR "${FILE}: the PE header holds a link time (${stamp}): builds of it differ")
endif()
message(STATUS "${FILE}: no link time")
