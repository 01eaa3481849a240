# Writes the list of the gallery's examples for the page:
#   cmake -DDESTINO=file.json "-DEJEMPLOS=a;b;c" -P indice.cmake
# The page groups them by their extension (.IN, .DFA, .GRA).
set(nombres)
foreach(ejemplo IN LISTS EJEMPLOS)
  get_filename_component(nombre ${ejemplo} NAME)
  list(APPEND nombres "\"${nombre}\"")
endforeach()
list(SORT nombres)
list(JOIN nombres ",\n  " cuerpo)
file(WRITE ${DESTINO} "[\n  ${cuerpo}\n]\n")
