# Renders DOT drawings with Graphviz and fails on any warning or error:
#   cmake -DDOT=dot -DCASOS=dir -DEJEMPLOS=dir [-DPROGRAMA=dibuja] -P render_dot.cmake
# The drawings are the expected standard output of every case under CASOS
# that is a DOT graph, and every .dot file in EJEMPLOS (the gallery). With
# PROGRAMA, each gallery drawing must also be what dibuja draws now from
# its example (X.dot from X.DFA, X.clases.dot from X.DFA with --clases,
# X.arboles.dot, X.thompson.dot and X.subconjuntos.dot from X.IN with
# --arbol, --thompson and --subconjuntos, X.derivacion.dot from X.GRA with
# --derivacion and the word of X.palabra, X.pasadaK.dot from X.DFA with
# --pasada K, beside the gallery folder), so the gallery cannot fall behind
# the program.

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
foreach(f IN LISTS dibujos)
  execute_process(COMMAND ${DOT} -Tsvg -o /dev/null ${f}
                  RESULT_VARIABLE estado ERROR_VARIABLE mensajes TIMEOUT 120)
  if(NOT estado EQUAL 0 OR NOT mensajes STREQUAL "")
    message(SEND_ERROR "${f}: dot exited with ${estado}:\n${mensajes}")
  endif()
endforeach()

if(DEFINED PROGRAMA)
  get_filename_component(fuentes ${EJEMPLOS} DIRECTORY)
  foreach(f IN LISTS ejemplos)
    get_filename_component(nombre ${f} NAME)
    if(nombre MATCHES "^(.*)\\.clases\\.dot$")
      set(argumentos --clases ${fuentes}/${CMAKE_MATCH_1}.DFA)
    elseif(nombre MATCHES "^(.*)\\.arboles\\.dot$")
      set(argumentos --arbol ${fuentes}/${CMAKE_MATCH_1}.IN)
    elseif(nombre MATCHES "^(.*)\\.thompson\\.dot$")
      set(argumentos --thompson ${fuentes}/${CMAKE_MATCH_1}.IN)
    elseif(nombre MATCHES "^(.*)\\.subconjuntos\\.dot$")
      set(argumentos --subconjuntos ${fuentes}/${CMAKE_MATCH_1}.IN)
    elseif(nombre MATCHES "^(.*)\\.pasada([0-9]+)\\.dot$")
      set(argumentos --pasada ${CMAKE_MATCH_2} ${fuentes}/${CMAKE_MATCH_1}.DFA)
    elseif(nombre MATCHES "^(.*)\\.derivacion\\.dot$")
      set(gramatica ${fuentes}/${CMAKE_MATCH_1}.GRA)
      file(STRINGS ${fuentes}/${CMAKE_MATCH_1}.palabra palabra LIMIT_COUNT 1)
      set(argumentos --derivacion ${palabra} ${gramatica})
    else()
      string(REGEX REPLACE "\\.dot$" ".DFA" entrada ${nombre})
      set(argumentos ${fuentes}/${entrada})
    endif()
    execute_process(COMMAND ${PROGRAMA} ${argumentos} OUTPUT_VARIABLE ahora RESULT_VARIABLE estado)
    file(READ ${f} antes)
    if(NOT estado EQUAL 0 OR NOT ahora STREQUAL antes)
      message(SEND_ERROR "${f} is not what dibuja ${argumentos} draws now: run examples/dibujos.sh")
    endif()
  endforeach()
endif()
list(LENGTH dibujos total)
message(STATUS "${total} drawings rendered")
