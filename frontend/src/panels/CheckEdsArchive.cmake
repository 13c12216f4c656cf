# The EtherNet/IP archive beside the program holds exactly the EDS that the
# adapter's generator writes. Run by ctest with ARCHIVE, WRITER and WORK set.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ARCHIVE} WORKING_DIRECTORY ${WORK}/unpacked
  RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${ARCHIVE}")
endif()
file(GLOB entries RELATIVE ${WORK}/unpacked ${WORK}/unpacked/*)
if(NOT entries STREQUAL "Sensor3d.eds")
  message(FATAL_ERROR "the archive holds '${entries}', not Sensor3d.eds alone")
endif()
execute_process(COMMAND ${WRITER} ${WORK}/written.eds RESULT_VARIABLE written)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/unpacked/Sensor3d.eds ${WORK}/written.eds
  RESULT_VARIABLE differs)
if(NOT written EQUAL 0 OR NOT differs EQUAL 0)
  message(FATAL_ERROR "the archive's EDS is not the one the adapter's constants give")
endif()
