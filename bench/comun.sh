# What the benchmark scripts share, sourced by them: the options and the
# median of those that time minimizar on minimo_bench's families (pares.sh,
# pasos.sh), and the working folder and repeated text of those that
# measure memory on large files (*_memoria.sh).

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

# trabaja_aparte: moves into a new folder, removed when the script ends.
trabaja_aparte() {
  trabajo=$(mktemp -d)
  trap 'rm -rf "$trabajo"' EXIT
  cd "$trabajo"
}

# repite TEXT N: TEXT N times, with no line end.
repite() { awk -v s="$1" -v n="$2" 'BEGIN { for (i = 0; i < n; i++) printf "%s", s }'; }
