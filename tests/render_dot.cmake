# Renders DOT drawings with Graphviz and fails on any warning or error:
#   cmake -DDOT=dot -DCASOS=dir -DEJEMPLOS=dir -P render_dot.cmake
# The drawings are the expected standard output of every case under CASOS
# that is a DOT graph, and every .dot file in EJEMPLOS.

file(GLOB salidas ${CASOS}/*/stdout)
set(dibujos)
foreach(f IN LISTS salidas)
  file(READ ${f} inicio LIMIT 8)
  if(inicio MATCHES "^digraph")
    list(APPEND dibujos ${f})
  endif()
endforeach()
file(GLOB ejemplos ${EJEMPLOS}/*.dot)
list(APPEND dibujos ${ejemplos})

if(NOT dibujos)
  message(FATAL_ERROR "no DOT drawing found under ${CASOS}")
endif()
set(fallos 0)
foreach(f IN LISTS dibujos)
  execute_process(COMMAND ${DOT} -Tsvg -o /dev/null ${f}
                  RESULT_VARIABLE estado ERROR_VARIABLE mensajes TIMEOUT 120)
  if(NOT estado EQUAL 0 OR NOT mensajes STREQUAL "")
    message(SEND_ERROR "${f}: dot exited with ${estado}:\n${mensajes}")
    math(EXPR fallos "${fallos} + 1")
  endif()
endforeach()
list(LENGTH dibujos total)
message(STATUS "${total} drawings rendered, ${fallos} with messages")
