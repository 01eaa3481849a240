# Builds the console programs with the machine's own compiler, for the
# browser tests to compare the page with:
#   cmake -DFUENTES=source-dir -DDESTINO=build-dir -P nativos.cmake
# The web build's compiler settings stay out of it: a fresh configuration.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX --unset=CXXFLAGS --unset=LDFLAGS
          ${CMAKE_COMMAND} -S ${FUENTES} -B ${DESTINO} -G Ninja -DCMAKE_BUILD_TYPE=Release
          -DANALISIS_TESTS=OFF
  RESULT_VARIABLE estado)
if(NOT estado EQUAL 0)
  message(FATAL_ERROR "configuring the console programs failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${DESTINO} RESULT_VARIABLE estado)
if(NOT estado EQUAL 0)
  message(FATAL_ERROR "building the console programs failed")
endif()
