#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks what arrived:
#   instalacion.sh install BUILD_DIR VERSION PROGRAM...
#     every program in bin/, answering --version with "<name> <VERSION>",
#     and every listed program's manual page in share/man/man1/ and its
#     Spanish page in share/man/es/man1/;
#   instalacion.sh pages PAGE...
#     each manual page renders with man -l, and groff -ww warns nothing;
#     a page named <name>.es.1 is the Spanish one, with Spanish sections.
set -euo pipefail
modo=$1; shift
fallos=0
falla() { echo "FAIL: $*"; fallos=1; }

case $modo in
install)
  build=$1 version=$2; shift 2
  prefijo=$(mktemp -d)
  trap 'rm -rf "$prefijo"' EXIT
  cmake --install "$build" --prefix "$prefijo" >/dev/null
  for p in "$@"; do
    exe=$prefijo/bin/$p
    if [ ! -x "$exe" ]; then falla "bin/$p not installed"; continue; fi
    esperado=$(printf '%s %s\r\n.' "$p" "$version")
    obtenido=$("$exe" --version; printf .)
    [ "$obtenido" = "$esperado" ] || falla "$p --version printed $(printf %q "$obtenido")"
  done
  for pagina in "$prefijo"/share/man/man1/*.1; do
    [ -e "$pagina" ] || break
    nombre=$(basename "$pagina" .1)
    [ -x "$prefijo/bin/$nombre" ] || falla "manual page $nombre.1 installed without its program"
  done
  for p in tulvo minimizar gomix dibuja; do
    [ -f "$prefijo/share/man/man1/$p.1" ] || falla "share/man/man1/$p.1 not installed"
  done
  for p in "$@"; do
    [ -f "$prefijo/share/man/es/man1/$p.1" ] || falla "share/man/es/man1/$p.1 not installed"
  done
  for pagina in "$prefijo"/share/man/es/man1/*.1; do
    [ -e "$pagina" ] || break
    nombre=$(basename "$pagina" .1)
    [ -f "$prefijo/share/man/man1/$nombre.1" ] || falla "Spanish page $nombre.1 installed without the English one"
  done
  ;;
pages)
  for pagina in "$@"; do
    avisos=$(groff -ww -z -man "$pagina" 2>&1) || falla "groff failed on $pagina"
    [ -z "$avisos" ] || falla "groff warns on $pagina: $avisos"
    texto=$(MANWIDTH=80 man -l "$pagina" 2>&1 >/dev/null) || falla "man -l failed on $pagina"
    [ -z "$texto" ] || falla "man -l complains on $pagina: $texto"
    lineas=$(MANWIDTH=80 man -l "$pagina" 2>/dev/null | wc -l)
    [ "$lineas" -gt 20 ] || falla "$pagina renders only $lineas lines"
    if [[ $pagina == *.es.1 ]]; then
      # The same sections, in Spanish (DESCRIPCIÓN as groff writes Ó).
      for seccion in NOMBRE SINOPSIS "DESCRIPCI\\['O]N" CODIFICACIONES ENTORNO "ESTADO DE SALIDA" EJEMPLOS; do
        grep -qxF -e ".SH $seccion" -e ".SH \"$seccion\"" "$pagina" || falla "$pagina has no $seccion section"
      done
      continue
    fi
    for seccion in NAME SYNOPSIS DESCRIPTION ENCODINGS ENVIRONMENT "EXIT STATUS" EXAMPLES; do
      grep -q "^\.SH \"\?$seccion\"\?\$" "$pagina" || falla "$pagina has no $seccion section"
    done
  done
  ;;
*)
  echo "usage: instalacion.sh install|pages ..." >&2
  exit 2
  ;;
esac
exit $fallos
