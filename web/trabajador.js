// The page's core, in a Web Worker so that the page never freezes: the
// programs compiled to WebAssembly (nucleo.js, entry points in api.cpp).
// The page cancels a run by terminating this worker and starting a new
// one. Graphviz is not here: the drawings are laid out in workers of their
// own (dibujante.js), so that no drawing holds a text result back.
//
// The first message, {tarea: "arranca", guiones, wasm}, gives the URL of
// nucleo.js and the bytes of nucleo.wasm, as the page keeps them (it
// fetches them once, so that a fresh worker needs no network). Then a
// request is {id, tarea, bytes} with tarea one of "expresiones",
// "automatas", "gramaticas", "lee"; {id, tarea: "dibujos", panel, bytes,
// minimo} for the DOT of a panel's drawings; or {id, tarea: "corre",
// programa, argumentos, entrada, bytes, salida} for a bare run. The answer
// carries the same id, and `memoria`, the bytes the core's memory has
// grown to; a failure is {id, fallo: {clase, mensaje}}. Either gives back
// the request's bytes, a copy the page handed over, as `devuelto`.
//
// A console text or a file larger than the page can show is answered by
// its first part, its size and the whole of it as a Blob to download: the
// page never gets a text node of many megabytes.
/* global importScripts, crea_nucleo */
'use strict';

// Bytes of a console text or an output file shown in the page; the rest is
// downloaded.
const MAXIMO_MOSTRADO = 256 * 1024;
// Bytes of an opened file put in its text box, which the user may edit.
const MAXIMO_EN_CUADRO = 64 * 1024;
// Expressions listed with their marks; the rest are counted.
const MAXIMO_MARCAS = 200;
// Inputs above this size get no drawing at all: their DOT alone would be
// many megabytes, and no layout of it would ever end.
const MAXIMO_PARA_DIBUJAR = 256 * 1024;

let preparado = null;  // the core, once started
let nucleo = null;

const codifica = new TextEncoder();
const decodifica = new TextDecoder();

// A failure the page reports in its own words.
class fallo_del_nucleo extends Error {
  constructor(clase, mensaje) {
    super(mensaje);
    this.clase = clase;  // "memoria" or "interno"
  }
}

// Copies bytes into the core's memory, ended by a NUL; the caller frees.
function copia(bytes) {
  const p = nucleo._malloc(bytes.length + 1);
  if (p === 0) throw new fallo_del_nucleo('memoria', 'no hay memoria para los datos');
  nucleo.HEAPU8.set(bytes, p);
  nucleo.HEAPU8[p + bytes.length] = 0;
  return p;
}

// Text the core holds is named by its place, {p, largo}: the core's memory
// may move when it grows, and a view of it taken before would be empty.
const vista = (z) => nucleo.HEAPU8.subarray(z.p, z.p + z.largo);
const es_del_nucleo = (fuente) => !(fuente instanceof Uint8Array);

// Calls f(p, largo) on bytes in the core: a place in it, or bytes of the
// worker's, copied in for the call.
function en_el_nucleo(fuente, f) {
  if (es_del_nucleo(fuente)) return f(fuente.p, fuente.largo);
  const p = copia(fuente);
  try {
    return f(p, fuente.length);
  } finally {
    nucleo._free(p);
  }
}

// Runs a program as its console command would; entrada and salida are file
// names ("" for none). Gives {estado, consola, fichero}: the console and
// the output file as places in the core, valid until the next run
// (fichero null when none was written).
function corre_en_nucleo(programa, argumentos, entrada, bytes, salida) {
  const lista = codifica.encode(argumentos.map((a) => a + '\0').join(''));
  const punteros = [programa, entrada, salida].map((t) => copia(codifica.encode(t)));
  const p_argumentos = copia(lista);
  const p_bytes = copia(bytes);
  try {
    const estado = nucleo._analisis_ejecuta(punteros[0], p_argumentos, lista.length, punteros[1], p_bytes,
                                            bytes.length, punteros[2]);
    if (estado === -2) {
      const megas = Math.floor(nucleo._analisis_consola_perdida() / 2 ** 20);
      throw new fallo_del_nucleo('memoria', megas > 0
        ? `el informe de ${programa} ocupa más de ${megas} MB, más de lo que la página puede guardar`
        : `${programa} necesita más memoria de la que la página tiene`);
    }
    if (estado === -3) throw new fallo_del_nucleo('interno', `${programa} terminó con un fallo inesperado`);
    const largo_fichero = Number(nucleo._analisis_fichero_largo());
    return {
      estado,
      consola: {p: nucleo._analisis_consola(), largo: nucleo._analisis_consola_largo()},
      fichero: largo_fichero < 0 ? null : {p: nucleo._analisis_fichero(), largo: largo_fichero},
    };
  } finally {
    for (const p of [...punteros, p_argumentos, p_bytes]) nucleo._free(p);
  }
}

// The core's conversions (api.cpp), on bytes or a place in the core; each
// gives bytes.
function convierte(funcion, fuente) {
  return en_el_nucleo(fuente, (p, largo) => {
    const resultado = funcion(p, largo);
    if (resultado === 0) throw new fallo_del_nucleo('memoria', 'no hay memoria para convertir el texto');
    return nucleo.HEAPU8.slice(resultado, resultado + nucleo._analisis_conversion_largo());
  });
}

function es_utf8(fuente) {
  const si = en_el_nucleo(fuente, (p, largo) => nucleo._analisis_es_utf8(p, largo));
  if (si < 0) throw new fallo_del_nucleo('memoria', 'no hay memoria para leer el fichero');
  return si === 1;
}

// The first `largo` bytes of a text, bytes or a place in the core.
const principio = (fuente, largo) => (es_del_nucleo(fuente) ? {p: fuente.p, largo} : fuente.subarray(0, largo));
const largo_de = (fuente) => (es_del_nucleo(fuente) ? fuente.largo : fuente.length);

// Code page 437 bytes as UTF-8 bytes, by pieces (each byte is one
// character): the text may be far larger than a second copy of it in the
// core's memory.
function a_utf8_por_trozos(fuente) {
  const trozos = [];
  const trozo = 1 << 22;
  const largo = largo_de(fuente);
  for (let i = 0; i < largo; i += trozo) {
    const n = Math.min(trozo, largo - i);
    trozos.push(convierte(nucleo._analisis_a_utf8,
                          es_del_nucleo(fuente) ? {p: fuente.p + i, largo: n} : fuente.subarray(i, i + n)));
  }
  return trozos;
}

// Whether bytes (of the worker's) hold a byte 0x80 or above: without one,
// code page 437 and UTF-8 are the same bytes, and no conversion is needed.
function hay_alto(bytes) {
  const alineados = bytes.byteOffset % 4 === 0 ? Math.floor(bytes.length / 4) : 0;
  const palabras = new Uint32Array(bytes.buffer, alineados > 0 ? bytes.byteOffset : 0, alineados);
  let o = 0;
  for (let i = 0; i < palabras.length; i++) o |= palabras[i];
  for (let i = alineados * 4; i < bytes.length; i++) o |= bytes[i];
  return (o & 0x80808080) !== 0;
}

// Console text (code page 437, CR LF) as the screen shows it.
function pantalla(fuente) {
  const utf8 = !es_del_nucleo(fuente) && !hay_alto(fuente) ? fuente : convierte(nucleo._analisis_a_utf8, fuente);
  return decodifica.decode(utf8).replace(/\r\n/g, '\n');
}

// A console text or a file for the page: {texto, largo, entero, todo}.
// texto is the whole text on the screen, or only its first part when it is
// larger than MAXIMO_MOSTRADO (entero false); todo is then the whole as a
// Blob of UTF-8 text with the console's line ends, to download (null when
// even that does not fit in memory). en_utf8, when given, is that whole
// already made, as a Blob of the UTF-8 bytes.
function para_la_pagina(fuente, en_utf8 = null) {
  const largo = largo_de(fuente);
  if (largo <= MAXIMO_MOSTRADO) return {texto: pantalla(fuente), largo, entero: true, todo: null};
  // A cut between CR and LF leaves a CR at the end: dropped.
  let texto = pantalla(principio(fuente, MAXIMO_MOSTRADO));
  if (texto.endsWith('\r')) texto = texto.slice(0, -1);
  const tipo = 'text/plain; charset=utf-8';
  let todo = null;
  try {
    todo = en_utf8 ? en_utf8.slice(0, en_utf8.size, tipo) : new Blob(a_utf8_por_trozos(fuente), {type: tipo});
  } catch {
    // no memory for the whole: the page says it cannot offer it
  }
  return {texto, largo, entero: false, todo, mostrado: MAXIMO_MOSTRADO};
}

// The blocks of tulvo's report: each expression and its error position.
// A block is "\n\n", the expression right-aligned in 30 columns, "\n\n",
// the tree or the error message, the separator and the prompt; no word
// holds a line end, so the separator and the prompt together end a block.
const fin_de_bloque = '---------------------------------\nPulsa una tecla para continuar...\n';

function expresiones_del_informe(texto) {
  const bloques = texto.split(fin_de_bloque);
  bloques.pop();  // what follows the last prompt, or a block cut short
  return bloques.map((bloque) => {
    const lineas = bloque.split('\n');
    const error = /^\tError en la posici\u00f3n (\d+)$/.exec(lineas[4] ?? '');
    return {expresion: (lineas[2] ?? '').replace(/^ +/, ''), error: error ? Number(error[1]) : 0};
  });
}

// How many times the console text in the core holds tulvo's prompt: one
// per expression. Read by pieces as Latin-1, one character per byte.
function cuenta_avisos(z) {
  const aviso = 'Pulsa una tecla para continuar...\r\n';
  const latin1 = new TextDecoder('latin1');
  const trozo = 1 << 22;
  const bytes = vista(z);
  let cuenta = 0;
  for (let i = 0; i < bytes.length; i += trozo) {
    // Each piece reaches into the next by less than one prompt, so that a
    // prompt across the cut is counted once, in the piece it starts in.
    const texto = latin1.decode(bytes.subarray(i, i + trozo + aviso.length - 1));
    for (let j = texto.indexOf(aviso); j >= 0 && j < trozo; j = texto.indexOf(aviso, j + aviso.length)) cuenta++;
  }
  return cuenta;
}

// Whether a run ended because the core's memory ran out: the program's own
// message ends its console text. The core has at most the browser's
// memory for a page, far less than a console program may have.
function sin_memoria(r) {
  const cola = vista(r.consola).subarray(Math.max(0, r.consola.largo - 64));
  return r.estado === 255 && new TextDecoder('latin1').decode(cola).includes('Imposible alojar memoria.');
}

function tarea_expresiones(bytes) {
  const r = corre_en_nucleo('tulvo', ['expresiones.IN'], 'expresiones.IN', bytes, '');
  const consola = para_la_pagina(r.consola);
  let lista = expresiones_del_informe(consola.texto);
  const total = consola.entero ? lista.length : cuenta_avisos(r.consola);
  lista = lista.slice(0, MAXIMO_MARCAS);
  return {estado: r.estado, consola, expresiones: lista, total_expresiones: total, sin_memoria: sin_memoria(r),
          dibujable: total > 0 && bytes.length <= MAXIMO_PARA_DIBUJAR};
}

function tarea_automatas(bytes) {
  const r = corre_en_nucleo('minimizar', ['automata.DFA', 'minimo.DFA'], 'automata.DFA', bytes, 'minimo.DFA');
  const respuesta = {estado: r.estado, consola: para_la_pagina(r.consola), minimo: null, formas: null,
                     fichero: null, dibujable: false, sin_memoria: sin_memoria(r)};
  respuesta.dibujable = r.estado === 0 && bytes.length <= MAXIMO_PARA_DIBUJAR;
  if (!r.fichero) return respuesta;
  // minimizar writes its file in the encoding it read its input in; bytes
  // without a byte 0x80 or above are not read as UTF-8.
  respuesta.en_utf8 = hay_alto(bytes) && es_utf8(bytes);
  // The file's bytes, for its drawing (a small file: a drawable input).
  if (respuesta.dibujable) respuesta.fichero = vista(r.fichero).slice();
  // Its two forms, to download, are one when it is ASCII; the UTF-8 one is
  // also the whole of the text shown. An ASCII file is taken straight from
  // the core's memory: no call into the core comes between.
  const escrito = vista(r.fichero);
  if (!respuesta.en_utf8 && !hay_alto(escrito)) {
    const forma = new Blob([escrito]);
    respuesta.minimo = para_la_pagina(escrito, forma);
    respuesta.formas = {cp437: forma, utf8: forma};
    return respuesta;
  }
  const cp437 = respuesta.en_utf8 ? como_se_lee(r.fichero) : escrito.slice();
  const forma_cp437 = new Blob([cp437]);
  const forma_utf8 = hay_alto(cp437) ? new Blob(a_utf8_por_trozos(cp437)) : forma_cp437;
  respuesta.minimo = para_la_pagina(cp437, forma_utf8);
  respuesta.formas = {cp437: forma_cp437, utf8: forma_utf8};
  return respuesta;
}

function tarea_gramaticas(bytes) {
  const r = corre_en_nucleo('gomix', ['gramatica.GRA'], 'gramatica.GRA', bytes, '');
  const respuesta = {estado: r.estado, consola: para_la_pagina(r.consola), sin_memoria: sin_memoria(r), datos: null};
  // For a grammar gomix read: the steps, the LL(1) table and its conflicts
  // (datos_gramatica.h); the report is shown without them if they fail.
  if (r.estado !== 0) return respuesta;
  try {
    const d = corre_en_nucleo('datos_de_gramatica', ['gramatica.GRA'], 'gramatica.GRA', bytes, '');
    if (d.estado === 0) respuesta.datos = pantalla(d.consola);
  } catch {
    // no memory for them
  }
  return respuesta;
}

// The size of a drawing for the layout: its nodes (states, tree nodes) and
// its edges (transitions, branches), each a statement on a line of its own
// in dibuja's DOT; the invisible point that the arrow to the initial state
// starts from, and that arrow, are none of them.
function tamano_del_dibujo(dot) {
  let nodos = 0;
  let aristas = 0;
  for (const linea of dot.split('\n')) {
    const sentencia = linea.trim();
    if (!sentencia.endsWith(';') || sentencia.startsWith('inicio ')) continue;
    if (sentencia.includes(' -> ')) aristas++;
    else if (/^\S+->\S+ \[style=invis\];$/.test(sentencia)) continue;  // the rows of the trees, not drawn
    else if (!/^(node|graph|edge|subgraph)\b/.test(sentencia) && !sentencia.split('[')[0].includes('=')) nodos++;
  }
  return {nodos, aristas};
}

// The DOT of one drawing by dibuja, with its size; dot null when dibuja
// failed.
function dot_de(titulo, argumentos, nombre, bytes) {
  const r = corre_en_nucleo('dibuja', argumentos, nombre, bytes, '');
  if (r.estado !== 0) return {titulo, dot: null, nodos: 0, aristas: 0};
  const dot = decodifica.decode(vista(r.consola));
  return {titulo, dot, ...tamano_del_dibujo(dot)};
}

function tarea_dibujos(m) {
  if (m.panel === 'expresiones') {
    return {dibujos: [dot_de('Árboles sintácticos', ['--arbol', 'expresiones.IN'], 'expresiones.IN', m.bytes)]};
  }
  return {dibujos: [
    dot_de('El autómata y sus clases de estados equivalentes (qN: el estado N del mínimo)',
           ['--clases', 'automata.DFA'], 'automata.DFA', m.bytes),
    dot_de('El autómata mínimo', ['minimo.DFA'], 'minimo.DFA', m.minimo),
  ]};
}

// A file's text as the programs read it: code page 437 bytes, or UTF-8
// when the readers take it as UTF-8.
const como_se_lee = (bytes) => convierte(nucleo._analisis_desde_utf8, bytes);

// A file for the text box: {texto, largo, entero}, only its first part
// (MAXIMO_EN_CUADRO bytes) when it is larger.
function tarea_lee(bytes) {
  const leido = como_se_lee(bytes);
  const entero = leido.length <= MAXIMO_EN_CUADRO;
  let texto = pantalla(entero ? leido : leido.subarray(0, MAXIMO_EN_CUADRO));
  if (texto.endsWith('\r')) texto = texto.slice(0, -1);
  return {texto, largo: leido.length, entero};
}

const tareas = {
  expresiones: (m) => tarea_expresiones(m.bytes),
  automatas: (m) => tarea_automatas(m.bytes),
  gramaticas: (m) => tarea_gramaticas(m.bytes),
  dibujos: tarea_dibujos,
  lee: (m) => tarea_lee(m.bytes),
  // The derivation tree of m.palabra by the grammar m.bytes.
  arbol: (m) => dot_de('Árbol de derivación', ['--derivacion', m.palabra, 'gramatica.GRA'], 'gramatica.GRA', m.bytes),
  // m.otros, when given, are more input files ({name: bytes}) for the run;
  // m.dot takes the console as dibuja's DOT (UTF-8) with its size, m.pagina
  // as a text for the page ({texto, largo, entero, todo}).
  corre: (m) => {
    const otros = Object.entries(m.otros ?? {});
    for (const [nombre, b] of otros) nucleo.FS.writeFile(nombre, b);
    try {
      if (m.dot) return dot_de(m.dot, m.argumentos, m.entrada, m.bytes);
      const r = corre_en_nucleo(m.programa, m.argumentos, m.entrada, m.bytes, m.salida);
      const fichero = r.fichero && vista(r.fichero).slice();
      if (m.pagina) return {estado: r.estado, consola: para_la_pagina(r.consola), fichero};
      return {estado: r.estado, texto: pantalla(r.consola), fichero};
    } finally {
      for (const [nombre] of otros) nucleo.FS.unlink(nombre);
    }
  },
};

// A failure as the page reports it: what ran out, or what went wrong.
function describe(e) {
  if (e instanceof fallo_del_nucleo) return {clase: e.clase, mensaje: e.message};
  if (e instanceof RangeError) return {clase: 'memoria', mensaje: 'no hay memoria para el resultado'};
  // An exception of C++ that escaped the core arrives as a bare number.
  if (typeof e === 'number') return {clase: 'interno', mensaje: 'el núcleo terminó con un fallo inesperado'};
  if (e instanceof WebAssembly.RuntimeError) return {clase: 'interno', mensaje: `el núcleo se detuvo (${e.message})`};
  return {clase: 'interno', mensaje: String(e && e.message ? e.message : e)};
}

// The request's bytes, a copy the page handed over, go back with the
// answer for the page's next request of the same bytes.
const devuelto = (m) => (m.bytes instanceof Uint8Array ? {devuelto: m.bytes} : {});
const transferidos = (m) => (m.bytes instanceof Uint8Array ? [m.bytes.buffer] : []);

self.onmessage = async (evento) => {
  const m = evento.data;
  if (m.tarea === 'arranca') {
    importScripts(...m.guiones);
    preparado = crea_nucleo({wasmBinary: m.wasm});
    return;
  }
  try {
    nucleo = await preparado;
    const respuesta = tareas[m.tarea](m);
    self.postMessage({id: m.id, memoria: nucleo.HEAPU8.length, ...respuesta, ...devuelto(m)}, transferidos(m));
  } catch (e) {
    self.postMessage({id: m.id, fallo: describe(e), ...devuelto(m)}, transferidos(m));
  }
};
