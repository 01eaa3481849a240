# What the scripts that time minimizar on minimo_bench's families share
# (pares.sh, pasos.sh), sourced by them: their options and the median.

# lee_opciones ARGS...: sets estados, repeticiones, carpeta and build from
# --estados N, --repeticiones R, --carpeta DIR and --build DIR (each keeps
# the default the script gave it), and puts every other word in familias.
lee_opciones() {
  familias=()
  while [ $# -gt 0 ]; do
    case $1 in
      --estados) estados=$2; shift 2 ;;
      --repeticiones) repeticiones=$2; shift 2 ;;
      --carpeta) carpeta=$2; shift 2 ;;
      --build) build=$2; shift 2 ;;
      *) familias+=("$1"); shift ;;
    esac
  done
}

# mediana VALUES...: the middle value (the lower of the two middle ones).
mediana() { printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"; }
