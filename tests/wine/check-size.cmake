# The module must stay far below 512 KiB: the appended archive's marker is
# only searched for in the first 524,279 bytes of the combined file.
file(SIZE "${FILE}" size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, above the limit of ${LIMIT}")
endif()
message(STATUS "${FILE}: ${size} bytes (limit ${LIMIT})")
