#!/usr/bin/env bash
# Fault and resource tests that need a shell: standard output that cannot be
# written, inputs that are FIFOs or standard input, announced sizes far
# beyond what a file holds, and memory limits.
#
#   faults.sh TULVO MINIMIZAR GOMIX [limits]
#
# With "limits" (not under the sanitizers, which reserve huge address
# ranges) the memory-limit cases run too.
set -u
tulvo=$1 minimizar=$2 gomix=$3 limites=${4:-}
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

# Runs a command with standard output closed or on a full device.
sin_salida() { "$@" >&-; }
salida_llena() { "$@" >/dev/full; }

printf 'ab*|c\r\n' >exp.IN
printf '5\r\n0\r\n0 0 2 a 1 b 2\r\n1 0 2 a 1 b 3\r\n2 0 2 a 1 b 2\r\n3 0 2 a 1 b 4\r\n4 1 2 a 1 b 2\r\n' >a.DFA
printf '3\r\na b\r\nS\r\nS -> a S | b\r\n' >g.GRA

# 1. Standard output that cannot be written: status 254 and a note on stderr.
for modo in sin_salida salida_llena; do
  espera "tulvo $modo" 254 - "Imposible escribir" -- $modo "$tulvo" exp.IN
  espera "gomix $modo" 254 - "Imposible escribir" -- $modo "$gomix" g.GRA
  espera "minimizar usage $modo" 254 - "Imposible escribir" -- $modo "$minimizar"
  espera "gomix usage $modo" 254 - "Imposible escribir" -- $modo "$gomix"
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
  awk 'BEGIN { n = 1500000; print n; print 0;
               for (i = 0; i < n; i++) printf "%d %d 2 a %d b %d\n", i, i % 2, (i * 7 + 1) % n, (i * 13 + 5) % n }' >grande.DFA
  printf 'Imposible alojar memoria.' >memoria.txt
  justo() { (ulimit -v 120000; "$@"); }
  espera "memory limit, minimizar" 255 memoria.txt - -- justo "$minimizar" grande.DFA z.DFA
  [ ! -e z.DFA ] || { echo "FAILED: z.DFA created under the memory limit"; fallidos=$((fallidos + 1)); }
  # Blank lines cost no more than their own bytes: 60 MB of them in the
  # middle of a small automaton pass with twice the file's size of space.
  { printf '5\r\n0\r\n0 0 2 a 1 b 2\r\n1 0 2 a 1 b 3\r\n'; head -c 60000000 /dev/zero | tr '\0' '\n'
    printf '2 0 2 a 1 b 2\r\n3 0 2 a 1 b 4\r\n4 1 2 a 1 b 2\r\n'; } >relleno.DFA
  doble() { (ulimit -v $((2 * $(stat -c %s relleno.DFA) / 1024)); "$@"); }
  espera "blank lines under twice the file's size" 0 /dev/null - -- doble "$minimizar" relleno.DFA r.DFA
  cmp -s r.DFA esperado.DFA || { echo "FAILED: padded file output"; fallidos=$((fallidos + 1)); }
  rm -f relleno.DFA
fi

echo "$pasados passed, $fallidos failed"
[ "$fallidos" = 0 ]
