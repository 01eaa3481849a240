# Run by CPack once the files to package are staged and before the package
# is made: compresses the manual pages and the changelog as Debian wants
# them, with gzip -9n (no name and no time stamp in the header, so the same
# files give the same package).
file(GLOB_RECURSE paginas "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/*.[1-9]")
file(GLOB_RECURSE registros "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/doc/*/changelog")
foreach(f IN LISTS paginas registros)
  execute_process(COMMAND gzip -9nf "${f}" RESULT_VARIABLE estado)
  if(NOT estado EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${f}")
  endif()
endforeach()
