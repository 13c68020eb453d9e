# Run by cpack on the staged package: strips the program of its symbols and of the .comment and
# .note sections, which only describe how it was built, with the build's strip
# (CPACK_MARKVIEW_STRIP).
set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/markview")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "nothing to strip: ${program} is not staged")
endif()
execute_process(
  COMMAND "${CPACK_MARKVIEW_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
  COMMAND_ERROR_IS_FATAL ANY)
