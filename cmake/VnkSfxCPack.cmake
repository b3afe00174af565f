# Run by "cpack -G External" (vnksfx_cpack_generator sets it up): packs the
# installation CPack staged into one Vornak installer, with the settings the
# project gave as CPACK_VNKSFX_*.
if(NOT CPACK_VNKSFX_VNKPACK)
  message(FATAL_ERROR "VnkSfx: call vnksfx_cpack_generator() before include(CPack)")
endif()
# The staged tree is the installation below its prefix.
set(stage "${CPACK_TEMPORARY_DIRECTORY}")
if(CPACK_PACKAGING_INSTALL_PREFIX AND IS_DIRECTORY "${stage}/${CPACK_PACKAGING_INSTALL_PREFIX}")
  set(stage "${stage}/${CPACK_PACKAGING_INSTALL_PREFIX}")
endif()
set(output "${CPACK_PACKAGE_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}${CPACK_VNKSFX_EXTENSION}")
set(command "${CPACK_VNKSFX_VNKPACK}" create -q -f -m best --solid --sfx ${CPACK_VNKSFX_MODULE})
if(CPACK_VNKSFX_SCRIPT)
  list(APPEND command --comment-file "${CPACK_VNKSFX_SCRIPT}")
endif()
list(APPEND command ${CPACK_VNKSFX_OPTIONS} -C "${stage}" -- "${output}" .)
execute_process(COMMAND ${command} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "VnkSfx: vnkpack failed (${result}) making ${output}")
endif()
set(CPACK_EXTERNAL_BUILT_PACKAGES "${output}")
