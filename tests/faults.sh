#!/usr/bin/env bash
# Fault and resource tests that need a shell: standard output that cannot be
# written, inputs that are FIFOs or standard input, announced sizes far
# beyond what a file holds, memory limits, and output files replaced safely
# under size limits, signals, links and special files.
#
#   faults.sh TULVO MINIMIZAR GOMIX DIBUJA [limits]
#
# With "limits" (not under the sanitizers, which reserve huge address
# ranges) the memory-limit cases run too.
set -u
tulvo=$1 minimizar=$2 gomix=$3 dibuja=$4 limites=${5:-}
trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT
cd "$trabajo"
pasados=0 fallidos=0

# espera NAME STATUS STDOUT-FILE|- STDERR-PATTERN|- -- command...
espera() {
  local nombre=$1 estado=$2 salida=$3 patron=$4
  shift 5
  "$@" >out.txt 2>err.txt </dev/null
  local obtenido=$?
  local ok=1
  [ "$obtenido" = "$estado" ] || { echo "  status: expected $estado, got $obtenido"; ok=0; }
  if [ "$salida" != - ] && ! cmp -s out.txt "$salida"; then
    echo "  stdout differs:"; od -c out.txt | head -5; ok=0
  fi
  if [ "$patron" != - ] && ! grep -q "$patron" err.txt; then
    echo "  stderr lacks '$patron':"; head -3 err.txt; ok=0
  fi
  if [ $ok = 1 ]; then pasados=$((pasados + 1)); else echo "FAILED: $nombre"; fallidos=$((fallidos + 1)); fi
}

# A device whose every write fails (ENOSPC): made here where the run may
# (as root), so that no fault of a program can replace a device of the
# system; otherwise /dev/full, which a user other than root cannot
# replace. Either way it must still be that device at the end.
lleno=/dev/full
if mknod lleno c 1 7 2>/dev/null && dd if=/dev/zero of=lleno bs=1 count=1 conv=notrunc 2>&1 | grep -q 'No space'; then
  lleno=$trabajo/lleno
else
  rm -f lleno
fi
dispositivo=$(stat -c '%F %t:%T' "$lleno")

# Runs a command that writes to names of /dev (/dev/stdout, /dev/fd/N)
# where no fault of it can replace them: as root, in a mount namespace of
# its own whose /dev is a new, empty tmpfs with those few names (a rename
# over one would replace only that copy); as any other user as it is,
# since /dev then takes no new name.
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
  dev_propio() {
    unshare -m bash -c 'mount -t tmpfs -o mode=755 tmpfs /dev || exit 125
      ln -s /proc/self/fd /dev/fd && ln -s /proc/self/fd/0 /dev/stdin && ln -s /proc/self/fd/1 /dev/stdout &&
        ln -s /proc/self/fd/2 /dev/stderr && mknod -m 666 /dev/null c 1 3 || exit 125
      exec "$@"' dev_propio "$@"
  }
elif [ "$(id -u)" = 0 ]; then
  dev_propio() { echo "root without mount namespaces: /dev is not written to" >&2; return 125; }
else
  dev_propio() { "$@"; }
fi

# Runs a command with standard output closed or on a full device.
sin_salida() { "$@" >&-; }
salida_llena() { "$@" >"$lleno"; }

printf 'ab*|c\r\n' >exp.IN
printf '5\r\n0\r\n0 0 2 a 1 b 2\r\n1 0 2 a 1 b 3\r\n2 0 2 a 1 b 2\r\n3 0 2 a 1 b 4\r\n4 1 2 a 1 b 2\r\n' >a.DFA
printf '3\r\na b\r\nS\r\nS -> a S | b\r\n' >g.GRA

# 1. Standard output that cannot be written: status 254 and a note on stderr.
for modo in sin_salida salida_llena; do
  espera "tulvo $modo" 254 - "Imposible escribir" -- $modo "$tulvo" exp.IN
  espera "gomix $modo" 254 - "Imposible escribir" -- $modo "$gomix" g.GRA
  espera "minimizar usage $modo" 254 - "Imposible escribir" -- $modo "$minimizar"
  espera "gomix usage $modo" 254 - "Imposible escribir" -- $modo "$gomix"
  espera "dibuja $modo" 254 - "Imposible escribir" -- $modo "$dibuja" a.DFA
  espera "dibuja --clases $modo" 254 - "Imposible escribir" -- $modo "$dibuja" --clases a.DFA
  espera "dibuja --arbol $modo" 254 - "Imposible escribir" -- $modo "$dibuja" --arbol exp.IN
  # dibuja's usage goes to standard error: nothing is lost on stdout.
  espera "dibuja usage $modo" 1 - "Modo de uso" -- $modo "$dibuja"
done
# minimizar writes nothing on success: nothing is lost, so it succeeds.
espera "minimizar quiet success, stdout closed" 0 - - -- sin_salida "$minimizar" a.DFA m.DFA

# 2. Inputs that are FIFOs or standard input are read like files.
printf '4\r\n3\r\n0 1 2 a 2 b 3\r\n1 0 2 a 2 b 0\r\n2 0 2 a 2 b 1\r\n3 0 2 a 2 b 3\r\n' >esperado.DFA
mkfifo tubo
(cat a.DFA >tubo &)
espera "minimizar input from a FIFO" 0 /dev/null - -- "$minimizar" tubo de_fifo.DFA
cmp -s de_fifo.DFA esperado.DFA || { echo "FAILED: FIFO output"; fallidos=$((fallidos + 1)); }
"$minimizar" /dev/stdin de_stdin.DFA <a.DFA >/dev/null
if [ $? = 0 ] && cmp -s de_stdin.DFA esperado.DFA; then pasados=$((pasados + 1)); else echo "FAILED: /dev/stdin input"; fallidos=$((fallidos + 1)); fi
# A pipe that delivers more than one read buffer (64 KiB) is read to its end.
awk 'BEGIN { n = 6000; printf "%d\r\n0\r\n", n;
             for (i = 0; i < n; i++) printf "%d %d 2 a %d b %d\r\n", i, i % 3 == 0, (i + 1) % n, (i * 7) % n }' >largo.DFA
"$minimizar" largo.DFA largo_fichero.DFA >/dev/null
cat largo.DFA | "$minimizar" /dev/stdin largo_tubo.DFA >/dev/null
if [ $? = 0 ] && [ -s largo_fichero.DFA ] && cmp -s largo_tubo.DFA largo_fichero.DFA; then pasados=$((pasados + 1)); else echo "FAILED: long input through a pipe"; fallidos=$((fallidos + 1)); fi
printf 'Error de formato.\r\n' >formato.txt
espera "minimizar empty standard input" 253 formato.txt - -- "$minimizar" /dev/stdin x.DFA
[ ! -e x.DFA ] || { echo "FAILED: x.DFA created"; fallidos=$((fallidos + 1)); }

# 3. pulsa waits for a key after each expression: keys typed late through a
# pipe answer the waits one character each, so "ab" and its line end answer
# three waits. The keys come through a FIFO held open, so a wait never
# sees the end of the input unless the test closes it.
vivo() { kill -0 "$1" 2>/dev/null; }
termina_en() {  # waits up to $2 seconds for process $1 to end
  local i
  for ((i = 0; i < $2 * 10; i++)); do vivo "$1" || return 0; sleep 0.1; done
  return 1
}
prueba_pausas() {  # NAME WORDS ALIVE-AFTER-KEYS(1|0)
  local nombre=$1 palabras=$2 sigue=$3
  printf '%s\r\n' "$palabras" >pausas.IN
  rm -f teclas && mkfifo teclas
  "$tulvo" pausas.IN <teclas >pausas.txt &
  local pid=$!
  exec 3>teclas
  sleep 0.5
  if ! vivo $pid; then echo "FAILED: $nombre: did not wait for the first key"; fallidos=$((fallidos + 1)); exec 3>&-; wait $pid; return; fi
  printf 'ab\n' >&3
  if [ "$sigue" = 1 ]; then
    sleep 0.5
    if ! vivo $pid; then echo "FAILED: $nombre: did not wait for a fourth key"; fallidos=$((fallidos + 1)); exec 3>&-; wait $pid; return; fi
    exec 3>&-
  fi
  if ! termina_en $pid 20; then echo "FAILED: $nombre: still waiting"; kill $pid; fallidos=$((fallidos + 1)); exec 3>&-; wait $pid; return; fi
  exec 3>&-
  wait $pid
  local estado=$?
  "$tulvo" pausas.IN </dev/null >sin_teclas.txt
  if [ $estado = 0 ] && cmp -s pausas.txt sin_teclas.txt; then pasados=$((pasados + 1)); else echo "FAILED: $nombre: status $estado or output"; fallidos=$((fallidos + 1)); fi
}
prueba_pausas "tulvo: three keys answer three waits" "a b c" 0
prueba_pausas "tulvo: the fourth wait waits" "a b) c d" 1

# 4. Announced sizes far beyond the file end promptly, in bounded memory.
printf '2000000000 0\n0 0 0\n' >muchos_estados.DFA
printf '1 0\n0 0 2000000000 a 0\n' >muchas_trans.DFA
printf '2000000000\na b\nS\nS -> a\n' >muchos_simbolos.GRA
printf 'Error: N\xa3mero de s\xa1mbolos leidos no coincide con los esperados\r\n' >simbolos.txt
acotado() { (ulimit -v 400000; "$@"); }
if [ -n "$limites" ]; then envoltura=acotado; else envoltura=; fi
espera "2e9 states" 253 formato.txt - -- $envoltura "$minimizar" muchos_estados.DFA y.DFA
espera "2e9 transitions" 253 formato.txt - -- $envoltura "$minimizar" muchas_trans.DFA y.DFA
espera "2e9 symbols" 255 simbolos.txt - -- $envoltura "$gomix" muchos_simbolos.GRA

# 5. Under a memory limit a large valid input ends with the memory message.
if [ -n "$limites" ]; then
  awk 'BEGIN { n = 2500000; print n; print 0;
               for (i = 0; i < n; i++) printf "%d %d 2 a %d b %d\n", i, i % 2, (i * 7 + 1) % n, (i * 13 + 5) % n }' >grande.DFA
  printf 'Imposible alojar memoria.' >memoria.txt
  justo() { (ulimit -v 100000; "$@"); }
  espera "memory limit, minimizar" 255 memoria.txt - -- justo "$minimizar" grande.DFA z.DFA
  [ ! -e z.DFA ] || { echo "FAILED: z.DFA created under the memory limit"; fallidos=$((fallidos + 1)); }
  # Blank lines cost no more than their own bytes: 60 MB of them in the
  # middle of a small automaton pass with twice the file's size of space.
  { printf '5\r\n0\r\n0 0 2 a 1 b 2\r\n1 0 2 a 1 b 3\r\n'; head -c 60000000 /dev/zero | tr '\0' '\n'
    printf '2 0 2 a 1 b 2\r\n3 0 2 a 1 b 4\r\n4 1 2 a 1 b 2\r\n'; } >relleno.DFA
  doble() { (ulimit -v $((2 * $(stat -c %s "$2") / 1024)); "$@"); }  # as much space as twice its input
  espera "blank lines under twice the file's size" 0 /dev/null - -- doble "$minimizar" relleno.DFA r.DFA
  cmp -s r.DFA esperado.DFA || { echo "FAILED: padded file output"; fallidos=$((fallidos + 1)); }
  rm -f relleno.DFA
  # Nothing is reserved ahead of what the file has shown: a dense start (a
  # line of 8192 transitions, then 5000 short lines) followed by 60 MB of
  # blank lines in short runs must not make the reader expect 60 MB as
  # dense, and gives what the same lines without the blank lines give.
  awk 'BEGIN { n = 15000; printf "%d\r\n0\r\n0 0 8192", n; for (i = 0; i < 8192; i++) printf " a 1"; printf "\r\n"
               for (i = 1; i < 5000; i++) printf "%d 0 0\r\n", i
               for (j = 0; j < 6000; j++) blanco = blanco "\n"
               for (; i < n; i++) printf "%d %d 1 b %d\r\n%s", i, i % 2, (i * 7) % n, (blanco) }' >denso.DFA
  tr -s '\n' <denso.DFA >compacto.DFA
  "$minimizar" compacto.DFA compacto_min.DFA
  espera "dense start, then blank lines, under twice the file's size" 0 /dev/null - -- doble "$minimizar" denso.DFA d.DFA
  cmp -s d.DFA compacto_min.DFA || { echo "FAILED: dense start output"; fallidos=$((fallidos + 1)); }
  rm -f denso.DFA
fi

# 6. The output file is replaced only once the new one is complete: after
# any failure the old file is byte for byte as it was, and its folder holds
# nothing new.
cuenta() { if [ "$1" = 1 ]; then pasados=$((pasados + 1)); else echo "FAILED: $2"; fallidos=$((fallidos + 1)); fi; }
# intacto NAME FILE ORIGINAL FILES-OF-THE-FOLDER...
intacto() {
  local nombre=$1 fichero=$2 original=$3 ok=1
  shift 3
  cmp -s "$fichero" "$original" || { echo "  $fichero changed"; ok=0; }
  local hay
  hay=$(cd "$(dirname "$fichero")" && ls -A | tr '\n' ' ')
  [ "$hay" = "$* " ] || { echo "  folder holds: $hay"; ok=0; }
  cuenta $ok "$nombre"
}
cadena() {  # an automaton of $1 states that is already minimal
  awk -v n="$1" 'BEGIN { print n; print 0; for (i = 0; i < n; i++) printf "%d %d 1 a %d\n", i, i == n - 1, (i + 1) % n }'
}
cadena 200000 >cadena.DFA
mkdir sitio
for senal in default ignored; do
  if [ $senal = ignored ]; then trap '' XFSZ; fi
  # The same name: the input itself survives.
  cp cadena.DFA sitio/mismo.DFA
  printf 'Error: Imposible escribir el fichero sitio/mismo.DFA' >escribir.txt
  limitado() { (ulimit -f 500; "$@"); }
  espera "size limit, same name, SIGXFSZ $senal" 254 escribir.txt - -- limitado "$minimizar" sitio/mismo.DFA sitio/mismo.DFA
  intacto "same name kept, SIGXFSZ $senal" sitio/mismo.DFA cadena.DFA mismo.DFA
  # Another name: the old output survives, and a new one is not created.
  cp a.DFA sitio/viejo.DFA
  printf 'Error: Imposible escribir el fichero sitio/viejo.DFA' >escribir.txt
  espera "size limit, other name, SIGXFSZ $senal" 254 escribir.txt - -- limitado "$minimizar" cadena.DFA sitio/viejo.DFA
  intacto "other name kept, SIGXFSZ $senal" sitio/viejo.DFA a.DFA mismo.DFA viejo.DFA
  printf 'Error: Imposible escribir el fichero sitio/nuevo.DFA' >escribir.txt
  espera "size limit, new name, SIGXFSZ $senal" 254 escribir.txt - -- limitado "$minimizar" cadena.DFA sitio/nuevo.DFA
  intacto "no new file, SIGXFSZ $senal" sitio/viejo.DFA a.DFA mismo.DFA viejo.DFA
  trap - XFSZ
  rm -f sitio/*
done

# The completion of the new file, stopped or made to fail by a library
# preloaded into minimizar (FALLA_LLAMADAS, built with the tests): stopped
# at its fsync, the run is reached by a signal, a kill or a move while the
# new file is complete but not yet in place. Each case runs with the
# unnamed new file the system offers (Linux) and with a named one, as on
# other systems (FALLA=tmpfile).
preload=${FALLA_LLAMADAS:-}
asan=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0  # the library comes before the sanitizers' own
cadena 200000 >grande_cadena.DFA
"$minimizar" grande_cadena.DFA referencia.DFA
parado() {  # waits until process $1 is stopped; false if it ends first
  local linea
  while read -r linea 2>/dev/null <"/proc/$1/stat"; do
    linea=${linea##*) }
    case ${linea%% *} in T | t) return 0 ;; Z | X) return 1 ;; esac
    sleep 0.01
  done
  return 1
}
# en_fsync MODE SIGNAL|- command...: starts the command in the background
# (SIGNAL at its default action; - keeps the dispositions), stopped at its
# fsync, with the new file unnamed or named (MODE); sets pid.
en_fsync() {
  local modo=$1 senal=$2 falla=
  shift 2
  local opciones=()
  [ "$senal" != - ] && opciones=(--default-signal="$senal")
  [ "$modo" = named ] && falla=tmpfile
  (ulimit -c 0; exec env "${opciones[@]}" LD_PRELOAD="$preload" ASAN_OPTIONS="$asan" PARA=fsync FALLA="$falla" "$@") \
    >/dev/null 2>&1 &
  pid=$!
}
# con_fallos MODE CALLS command...: runs the command with CALLS failing.
con_fallos() {
  local modo=$1 falla=$2
  shift 2
  [ "$modo" = named ] && falla=$falla,tmpfile
  env LD_PRELOAD="$preload" ASAN_OPTIONS="$asan" FALLA="$falla" "$@"
}
if [ -z "$preload" ] || [ ! -e "$preload" ]; then
  echo "FAILED: FALLA_LLAMADAS does not name the preloaded library"; fallidos=$((fallidos + 1))
else
  for modo in unnamed named; do
    # Every signal whose default action ends the process: the run ends as
    # the signal does, and the old file stays with nothing beside it.
    for par in TERM:143 INT:130 HUP:129 QUIT:131 USR1:138 USR2:140 ALRM:142 VTALRM:154 PROF:155 XCPU:152 PIPE:141; do
      senal=${par%:*} esperado=${par#*:}
      cp a.DFA sitio/viejo.DFA
      en_fsync $modo "$senal" "$minimizar" grande_cadena.DFA sitio/viejo.DFA
      parado $pid || echo "  did not stop at its fsync"
      kill -"$senal" $pid 2>/dev/null
      kill -CONT $pid 2>/dev/null
      wait $pid 2>/dev/null  # the shell would report the signal
      estado=$?
      [ $estado = "$esperado" ] || echo "  status: expected $esperado, got $estado"
      cuenta "$([ $estado = "$esperado" ] && echo 1)" "SIG$senal during the write ends the run as SIG$senal does ($modo)"
      intacto "SIG$senal during the write ($modo)" sitio/viejo.DFA a.DFA viejo.DFA
      rm -f sitio/* sitio/.??*  # a new file left behind spoils no later case
    done

    # Started with SIGHUP and SIGINT ignored (nohup, a background job),
    # the run keeps them ignored and completes the write.
    cp a.DFA sitio/viejo.DFA
    trap '' HUP INT
    en_fsync $modo - "$minimizar" grande_cadena.DFA sitio/viejo.DFA
    trap - HUP INT
    parado $pid || echo "  did not stop at its fsync"
    kill -HUP $pid 2>/dev/null
    kill -INT $pid 2>/dev/null
    kill -CONT $pid 2>/dev/null
    wait $pid
    estado=$?
    cuenta "$([ $estado = 0 ] && echo 1)" "SIGHUP and SIGINT ignored from the start stay ignored ($modo, status $estado)"
    intacto "SIGHUP and SIGINT ignored: the write completes ($modo)" sitio/viejo.DFA referencia.DFA viejo.DFA
    rm -f sitio/* sitio/.??*

    # The folder renamed during the write: the file takes its place in the
    # folder where it now is, and nothing else is left.
    mkdir dd2
    cp a.DFA dd2/o
    en_fsync $modo - "$minimizar" grande_cadena.DFA dd2/o
    parado $pid || echo "  did not stop at its fsync"
    mv dd2 dd2movido
    kill -CONT $pid 2>/dev/null
    wait $pid
    estado=$?
    cuenta "$([ $estado = 0 ] && [ ! -e dd2 ] && echo 1)" "folder renamed during the write ($modo, status $estado)"
    intacto "folder renamed during the write: the file in its new place ($modo)" dd2movido/o referencia.DFA o
    rm -rf dd2 dd2movido

    # fsync, close, rename or link failing: 254, the old file as it was,
    # no new name created, nothing beside them.
    for llamada in fsync close rename link; do
      [ $modo = named ] && [ $llamada = link ] && continue  # a named new file is never linked
      cp a.DFA sitio/viejo.DFA
      printf 'Error: Imposible escribir el fichero sitio/viejo.DFA' >escribir.txt
      espera "$llamada fails, old file ($modo)" 254 escribir.txt - -- con_fallos $modo $llamada "$minimizar" a.DFA sitio/viejo.DFA
      intacto "$llamada fails: old file kept ($modo)" sitio/viejo.DFA a.DFA viejo.DFA
      [ $modo = unnamed ] && [ $llamada = rename ] && continue  # an unnamed file takes a new name by a link
      printf 'Error: Imposible escribir el fichero sitio/nuevo.DFA' >escribir.txt
      espera "$llamada fails, new name ($modo)" 254 escribir.txt - -- con_fallos $modo $llamada "$minimizar" a.DFA sitio/nuevo.DFA
      intacto "$llamada fails: no new file ($modo)" sitio/viejo.DFA a.DFA viejo.DFA
      rm -f sitio/* sitio/.??*
    done
  done

  # Killed outright (SIGKILL) while the new file is written: where the new
  # file has no name until it is complete, nothing is left.
  case $(uname -s):$(stat -f -c %T .) in
    Linux:ext2/ext3 | Linux:xfs | Linux:btrfs | Linux:tmpfs)
      cp a.DFA sitio/viejo.DFA
      en_fsync unnamed - "$minimizar" grande_cadena.DFA sitio/viejo.DFA
      parado $pid || echo "  did not stop at its fsync"
      kill -KILL $pid
      wait $pid 2>/dev/null
      intacto "SIGKILL during the write leaves nothing" sitio/viejo.DFA a.DFA viejo.DFA
      rm -f sitio/* sitio/.??*
      ;;
  esac
fi

# A chain of symbolic links of any length: the file at its end is
# replaced, or the run fails with 254 and touches nothing; it is never
# written in place. Under a size limit the write fails and the file keeps
# its text; without one it is replaced and the links stay links. A loop
# is refused.
mkdir cadena_enlaces
printf 'OLD\n' >viejo.txt
for largo in 39 40 41 60; do
  rm -f cadena_enlaces/*
  cp viejo.txt cadena_enlaces/t
  anterior=t
  for ((i = 1; i <= largo; i++)); do ln -s $anterior cadena_enlaces/l$i; anterior=l$i; done
  printf 'Error: Imposible escribir el fichero cadena_enlaces/l%d' "$largo" >escribir.txt
  espera "chain of $largo links, size limit" 254 escribir.txt - -- limitado "$minimizar" grande_cadena.DFA cadena_enlaces/l$largo
  cuenta "$(cmp -s cadena_enlaces/t viejo.txt && [ "$(ls -A cadena_enlaces | wc -l)" = $((largo + 1)) ] && echo 1)" \
    "chain of $largo links, size limit: the file kept, nothing beside it"
  espera "chain of $largo links" 0 /dev/null - -- "$minimizar" a.DFA cadena_enlaces/l$largo
  cuenta "$(cmp -s cadena_enlaces/t esperado.DFA && [ -L cadena_enlaces/l$largo ] && [ "$(ls -A cadena_enlaces | wc -l)" = $((largo + 1)) ] && echo 1)" \
    "chain of $largo links: the file at its end replaced"
done
rm -f cadena_enlaces/*
ln -s b cadena_enlaces/a
ln -s a cadena_enlaces/b
printf 'Error: Imposible abrir el fichero cadena_enlaces/a' >abrir.txt
espera "a loop of links" 254 abrir.txt - -- "$minimizar" a.DFA cadena_enlaces/a
cuenta "$([ "$(ls -A cadena_enlaces | tr '\n' ' ')" = "a b " ] && echo 1)" "a loop of links: nothing created"
rm -rf cadena_enlaces

# A full disk, where the run may make one (as root): a small file system
# in a mount namespace of its own, so nothing outside sees it. First about
# 1 MiB free, less than the 1.7 MB result: the old output of another name
# survives. Then less free than a second copy of the input: the input
# written over itself survives too (a replacement needs room for both).
cadena 100000 >mediana.DFA
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
  mkdir disco
  if unshare -m bash -c 'mount -t tmpfs -o size=4m tmpfs disco || exit
    head -c 3000000 /dev/zero >disco/relleno
    cp a.DFA disco/viejo.DFA
    "$0" mediana.DFA disco/viejo.DFA >lleno_viejo.txt 2>&1
    echo $? >lleno_estado.txt
    cp disco/viejo.DFA lleno_viejo.DFA
    rm disco/viejo.DFA disco/relleno && head -c 2200000 /dev/zero >disco/relleno
    cp mediana.DFA disco/mismo.DFA
    "$0" disco/mismo.DFA disco/mismo.DFA >lleno_mismo.txt 2>&1
    echo $? >>lleno_estado.txt
    cp disco/mismo.DFA lleno_mismo.DFA
    (cd disco && ls -A) >lleno_ls.txt' "$minimizar"; then
    printf 'Error: Imposible escribir el fichero disco/viejo.DFA' >escribir.txt
    printf 'Error: Imposible escribir el fichero disco/mismo.DFA' >escribir_mismo.txt
    cuenta "$([ "$(tr '\n' ' ' <lleno_estado.txt)" = "254 254 " ] && cmp -s lleno_viejo.txt escribir.txt &&
      cmp -s lleno_mismo.txt escribir_mismo.txt && echo 1)" "full disk: status and message"
    cmp -s lleno_viejo.DFA a.DFA && cmp -s lleno_mismo.DFA mediana.DFA
    cuenta "$([ $? = 0 ] && [ "$(tr '\n' ' ' <lleno_ls.txt)" = "mismo.DFA relleno " ] && echo 1)" "full disk: old files kept, nothing new"
  fi
fi

# Success: permission bits of the old file, or those of the umask; a name
# that is a symbolic link replaces the file it points to, the link stays.
cp a.DFA sitio/permisos.DFA
chmod 640 sitio/permisos.DFA
"$minimizar" a.DFA sitio/permisos.DFA && (umask 027; "$minimizar" a.DFA sitio/creado.DFA)
cuenta "$([ "$(stat -c %a sitio/permisos.DFA sitio/creado.DFA | tr '\n' ' ')" = "640 640 " ] && echo 1)" "permission bits"
cmp -s sitio/permisos.DFA esperado.DFA || { echo "FAILED: replaced file"; fallidos=$((fallidos + 1)); }
rm -f sitio/*
cp a.DFA sitio/objetivo.DFA
ln -s objetivo.DFA sitio/enlace
ln -s ../sitio/sin_objetivo.DFA sitio/colgante
"$minimizar" a.DFA sitio/enlace && "$minimizar" a.DFA sitio/colgante
cuenta "$([ -L sitio/enlace ] && [ -L sitio/colgante ] && cmp -s sitio/objetivo.DFA esperado.DFA &&
  cmp -s sitio/sin_objetivo.DFA esperado.DFA && echo 1)" "output through symbolic links"
intacto "nothing beside the links" sitio/objetivo.DFA esperado.DFA colgante enlace objetivo.DFA sin_objetivo.DFA
rm -f sitio/*

# Outputs that are not regular files are written directly.
espera "output to /dev/stdout, a file" 0 esperado.DFA - -- dev_propio "$minimizar" a.DFA /dev/stdout
dev_propio "$minimizar" a.DFA /dev/stdout </dev/null | cat >de_tuberia.DFA
cuenta "$([ "${PIPESTATUS[0]}" = 0 ] && cmp -s de_tuberia.DFA esperado.DFA && echo 1)" "output to /dev/stdout, a pipe"
mkfifo sitio/tubo
cat sitio/tubo >de_fifo_salida.DFA &
"$minimizar" a.DFA sitio/tubo
estado=$?
wait
cuenta "$([ $estado = 0 ] && [ -p sitio/tubo ] && cmp -s de_fifo_salida.DFA esperado.DFA && echo 1)" "output to a FIFO"
rm -f sitio/*

# A full device named as the output: written directly, the failure
# reported, and the device still a device.
printf 'Error: Imposible escribir el fichero %s' "$lleno" >escribir.txt
espera "output to a full device" 254 escribir.txt - -- "$minimizar" a.DFA "$lleno"
cuenta "$([ "$(stat -c '%F %t:%T' "$lleno")" = "$dispositivo" ] && echo 1)" "output to a full device: still the device"

# A name that designates one of the run's open descriptors is written
# through that descriptor, in place, at its offset: what the shell wrote
# before and after stays, whether it appends (>>) or not (>). A descriptor
# open for reading only is not written, and its file stays as it was.
printf 'HEADER\n' >cabecera.txt
{ cat cabecera.txt esperado.DFA; } >con_cabecera.txt
{ printf 'before\n'; cat esperado.DFA; printf 'after\n'; } >entre.txt
ln -s /dev/stdout sitio/a_stdout
ln -s /proc/self/fd/3 sitio/a_fd3
ln -s a_stdout sitio/a_enlace
for nombre in /dev/stdout /dev/stderr /dev/fd/3 /proc/self/fd/3 sitio/a_stdout sitio/a_fd3 sitio/a_enlace; do
  cp cabecera.txt registro.txt
  case $nombre in
    */stderr) dev_propio "$minimizar" a.DFA "$nombre" 2>>registro.txt ;;
    *fd3 | */fd/3) dev_propio "$minimizar" a.DFA "$nombre" 3>>registro.txt ;;
    *) dev_propio "$minimizar" a.DFA "$nombre" >>registro.txt ;;
  esac
  estado=$?
  cuenta "$([ $estado = 0 ] && cmp -s registro.txt con_cabecera.txt && echo 1)" "$nombre appended to ($estado)"
  case $nombre in
    */stderr) { printf 'before\n'; dev_propio "$minimizar" a.DFA "$nombre"; printf 'after\n'; } 2>registro.txt >&2 ;;
    *fd3 | */fd/3) { printf 'before\n'; dev_propio "$minimizar" a.DFA "$nombre"; printf 'after\n'; } 3>registro.txt >&3 ;;
    *) { printf 'before\n'; dev_propio "$minimizar" a.DFA "$nombre"; printf 'after\n'; } >registro.txt ;;
  esac
  cuenta "$(cmp -s registro.txt entre.txt && echo 1)" "$nombre written between the shell's lines"
done
[ -L sitio/a_stdout ] && [ -L sitio/a_fd3 ] && [ -L sitio/a_enlace ]
cuenta "$([ $? = 0 ] && echo 1)" "links to descriptors stay links"
cp a.DFA solo_lectura.DFA
printf 'Error: Imposible abrir el fichero /dev/fd/3' >abrir.txt
espera "a descriptor open for reading only" 254 abrir.txt - -- dev_propio bash -c '"$0" a.DFA /dev/fd/3 3<solo_lectura.DFA' "$minimizar"
cuenta "$(cmp -s solo_lectura.DFA a.DFA && echo 1)" "a descriptor open for reading only: its file kept"
rm -f sitio/*

# A file that could be written in place, in a folder that takes no new
# file, is refused and left as it is. Permissions bind only other users
# than root: as root the run is made as the user nobody, where it can be.
otro=()
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$trabajo"
  otro=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  "${otro[@]}" test -x "$minimizar" 2>/dev/null || otro=(no)
fi
if [ "${otro[*]}" != no ]; then
  cp a.DFA sitio/cerrado.DFA
  [ "$(id -u)" = 0 ] && chown 65534 sitio sitio/cerrado.DFA
  chmod 555 sitio
  printf 'Error: Imposible escribir el fichero sitio/cerrado.DFA' >escribir.txt
  espera "folder without write permission" 254 escribir.txt - -- "${otro[@]}" "$minimizar" a.DFA sitio/cerrado.DFA
  chmod 755 sitio
  intacto "file in a closed folder kept" sitio/cerrado.DFA a.DFA cerrado.DFA
  # A file without write permission, in an open folder: not opened, as ever.
  chmod 444 sitio/cerrado.DFA
  printf 'Error: Imposible abrir el fichero sitio/cerrado.DFA' >abrir.txt
  espera "file without write permission" 254 abrir.txt - -- "${otro[@]}" "$minimizar" a.DFA sitio/cerrado.DFA
  intacto "file without write permission kept" sitio/cerrado.DFA a.DFA cerrado.DFA
  rm -f sitio/*
fi

# 7. The first failed write to standard output ends the run: tulvo never
# reaches its first pause (standard input stays open and silent), on a
# full device and on a closed pipe with SIGPIPE ignored.
awk 'BEGIN { s = ""; for (i = 0; i < 40000; i++) s = s "a"; print s; print "b"; print "c" }' >largo.IN
mkfifo silencio
sleep 600 >silencio &
mudo=$!
espera "tulvo stops at the first failed write, /dev/full" 254 - "Imposible escribir" -- \
  timeout 60 bash -c '"$0" "$1" <silencio >"$2"' "$tulvo" largo.IN "$lleno"
(trap '' PIPE; timeout 60 "$tulvo" largo.IN <silencio 2>err.txt | true; exit "${PIPESTATUS[0]}")
estado=$?
cuenta "$([ $estado = 254 ] && grep -q "Imposible escribir" err.txt && echo 1)" "tulvo stops at the first failed write, closed pipe ($estado)"
kill $mudo
wait $mudo 2>/dev/null
# dibuja too, with a drawing larger than a pipe holds (largo.DFA).
(trap '' PIPE; timeout 60 "$dibuja" --clases largo.DFA 2>err.txt | true; exit "${PIPESTATUS[0]}")
estado=$?
cuenta "$([ $estado = 254 ] && grep -q "Imposible escribir" err.txt && echo 1)" "dibuja stops at the first failed write, closed pipe ($estado)"

if [ "$(stat -c '%F %t:%T' "$lleno" 2>&1)" != "$dispositivo" ]; then
  echo "FAILED: $lleno IS NO LONGER THE DEVICE IT WAS ($dispositivo)"; fallidos=$((fallidos + 1))
fi

echo "$pasados passed, $fallidos failed"
[ "$fallidos" = 0 ]
