# Runs one end-to-end case:
#   cmake -DPROGRAMA=exe -DCASO=dir -DTRABAJO=dir -DEJEMPLOS=dir
#         -DEN_TERMINAL=exe -P run_case.cmake
#
# A case folder holds:
#   args     the arguments, one per line (an empty file: no arguments)
#   in/      files copied into the working folder before the run
#   examples optional names of files in examples/, one per line, copied
#            into the working folder too (the gallery's cases)
#   stdin    optional standard input (otherwise /dev/null)
#   terminal optional options of the en_terminal helper, one per line: the
#            program then runs on a pseudo-terminal (or, with --pipe, with
#            a chosen environment), and stdout is what the terminal showed
#   stdout   the expected standard output, byte for byte
#   stderr   optional expected standard error, byte for byte (otherwise
#            standard error is not compared)
#   status   the expected exit status
#   out/     files that must be in the working folder afterwards, byte for byte
#   absent   optional names that must not exist afterwards, one per line
# The program runs in a fresh working folder, so relative names in args
# refer to the copies of in/.

file(REMOVE_RECURSE ${TRABAJO})
file(MAKE_DIRECTORY ${TRABAJO})
if(IS_DIRECTORY ${CASO}/in)
  file(COPY ${CASO}/in/ DESTINATION ${TRABAJO})
endif()
if(EXISTS ${CASO}/examples)
  file(STRINGS ${CASO}/examples ejemplos)
  foreach(f IN LISTS ejemplos)
    file(COPY ${EJEMPLOS}/${f} DESTINATION ${TRABAJO})
  endforeach()
endif()

set(argumentos)
if(EXISTS ${CASO}/args)
  file(STRINGS ${CASO}/args argumentos ENCODING UTF-8)  # a file name may be UTF-8
endif()
set(entrada /dev/null)
if(EXISTS ${CASO}/stdin)
  set(entrada ${CASO}/stdin)
endif()

set(orden ${PROGRAMA} ${argumentos})
if(EXISTS ${CASO}/terminal)
  file(STRINGS ${CASO}/terminal opciones)
  set(orden ${EN_TERMINAL} ${opciones} -- ${PROGRAMA} ${argumentos})
endif()

# A case that writes to a device under /dev runs, where it can (as root,
# with mount namespaces), with a /dev of its own, so that a program that
# wrongly replaced its output by rename could never replace a device of
# the system (the tests run as root). Either way the devices' types are
# checked after the run.
set(escribe_en_dev FALSE)
foreach(a IN LISTS argumentos)
  if(a MATCHES "^/dev/")
    set(escribe_en_dev TRUE)
  endif()
endforeach()
if(escribe_en_dev)
  execute_process(COMMAND id -u OUTPUT_VARIABLE usuario OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND unshare -m true RESULT_VARIABLE sin_espacio OUTPUT_QUIET ERROR_QUIET)
  if(usuario STREQUAL "0" AND sin_espacio EQUAL 0)
    set(orden unshare -m bash -c
              "mount -t tmpfs -o mode=755 tmpfs /dev && mknod -m 666 /dev/full c 1 7 && mknod -m 666 /dev/null c 1 3 && ln -s /proc/self/fd/1 /dev/stdout && ln -s /proc/self/fd/2 /dev/stderr && exec \"$@\""
              dev_propio ${orden})
  endif()
endif()

set(salida ${TRABAJO}.stdout)
set(errores ${TRABAJO}.stderr)
execute_process(COMMAND ${orden}
                WORKING_DIRECTORY ${TRABAJO}
                INPUT_FILE ${entrada}
                OUTPUT_FILE ${salida}
                ERROR_FILE ${errores}
                RESULT_VARIABLE estado
                TIMEOUT 120)

set(fallos 0)
foreach(dispositivo /dev/full /dev/null)
  execute_process(COMMAND test -c ${dispositivo} RESULT_VARIABLE no_es_dispositivo)
  if(NOT no_es_dispositivo EQUAL 0)
    message(FATAL_ERROR "${dispositivo} is no longer a character device after the run: restore it "
                        "(mknod -m 666 /dev/full c 1 7) and fix the program")
  endif()
endforeach()

# Compares two files byte for byte and reports the first differing offset.
function(compara esperado obtenido que)
  file(READ ${esperado} a HEX)
  file(READ ${obtenido} b HEX)
  if(a STREQUAL b)
    return()
  endif()
  string(LENGTH "${a}" la)
  string(LENGTH "${b}" lb)
  set(i 0)
  while(i LESS la AND i LESS lb)
    string(SUBSTRING "${a}" ${i} 2 x)
    string(SUBSTRING "${b}" ${i} 2 y)
    if(NOT x STREQUAL y)
      break()
    endif()
    math(EXPR i "${i} + 2")
  endwhile()
  math(EXPR offset "${i} / 2")
  math(EXPR na "${la} / 2")
  math(EXPR nb "${lb} / 2")
  string(SUBSTRING "${a}" ${i} 32 xa)
  string(SUBSTRING "${b}" ${i} 32 xb)
  message(SEND_ERROR "${que}: first difference at byte ${offset} (expected ${na} bytes, got ${nb})\n"
                     "  expected from there: ${xa}\n  actual from there:   ${xb}")
  set(fallos 1 PARENT_SCOPE)
endfunction()

file(STRINGS ${CASO}/status esperado_estado LIMIT_COUNT 1)
if(NOT "${estado}" STREQUAL "${esperado_estado}")
  message(SEND_ERROR "exit status: expected ${esperado_estado}, got ${estado}")
endif()
compara(${CASO}/stdout ${salida} "stdout")
if(EXISTS ${CASO}/stderr)
  compara(${CASO}/stderr ${errores} "stderr")
endif()

if(IS_DIRECTORY ${CASO}/out)
  file(GLOB_RECURSE esperados RELATIVE ${CASO}/out ${CASO}/out/*)
  foreach(f IN LISTS esperados)
    if(NOT EXISTS ${TRABAJO}/${f})
      message(SEND_ERROR "output file ${f} was not written")
    else()
      compara(${CASO}/out/${f} ${TRABAJO}/${f} "file ${f}")
    endif()
  endforeach()
endif()
if(EXISTS ${CASO}/absent)
  file(STRINGS ${CASO}/absent ausentes)
  foreach(f IN LISTS ausentes)
    if(EXISTS ${TRABAJO}/${f})
      message(SEND_ERROR "file ${f} must not exist after the run")
    endif()
  endforeach()
endif()
