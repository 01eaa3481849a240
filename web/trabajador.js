// The page's core, in a Web Worker so that the page never freezes: the
// programs compiled to WebAssembly (nucleo.js, entry points in api.cpp) and
// Graphviz (viz-global.js). The page cancels a run by terminating this
// worker and starting a new one.
//
// The first message, {tarea: "arranca", guiones, wasm}, gives the URLs of
// nucleo.js and viz-global.js and the bytes of nucleo.wasm, as the page
// keeps them (it fetches them once, so that a fresh worker needs no
// network). Then a request is {id, tarea, bytes} with tarea one of
// "expresiones", "automatas", "gramaticas", "lee", or {id, tarea: "corre",
// programa, argumentos, entrada, bytes, salida} for a bare run; the answer
// carries the same id.
/* global importScripts, crea_nucleo, Viz */
'use strict';

// Drawings are made up to these sizes; above them the page says so.
const MAXIMO_ESTADOS = 300;
const MAXIMO_EXPRESIONES = 40;
const MAXIMO_LETRAS = 400;  // characters of all expressions together

let preparado = null;  // the core and Graphviz, once started
let nucleo = null;
let graphviz = null;

const codifica = new TextEncoder();
const decodifica = new TextDecoder();

// Copies bytes into the core's memory, ended by a NUL; the caller frees.
function copia(bytes) {
  const p = nucleo._malloc(bytes.length + 1);
  nucleo.HEAPU8.set(bytes, p);
  nucleo.HEAPU8[p + bytes.length] = 0;
  return p;
}

function bytes_de(puntero, largo) {
  return largo < 0 ? null : nucleo.HEAPU8.slice(puntero, puntero + largo);
}

// Runs a program as its console command would; entrada and salida are file
// names ("" for none). Gives {estado, consola, fichero} with the console
// and the output file as bytes (fichero null when none was written).
function corre(programa, argumentos, entrada, bytes, salida) {
  const lista = codifica.encode(argumentos.map((a) => a + '\0').join(''));
  const punteros = [programa, entrada, salida].map((t) => copia(codifica.encode(t)));
  const p_argumentos = copia(lista);
  const p_bytes = copia(bytes);
  try {
    const estado = nucleo._analisis_ejecuta(punteros[0], p_argumentos, lista.length, punteros[1], p_bytes,
                                            bytes.length, punteros[2]);
    return {
      estado,
      consola: bytes_de(nucleo._analisis_consola(), nucleo._analisis_consola_largo()),
      fichero: bytes_de(nucleo._analisis_fichero(), Number(nucleo._analisis_fichero_largo())),
    };
  } finally {
    for (const p of [...punteros, p_argumentos, p_bytes]) nucleo._free(p);
  }
}

// The core's conversions (api.cpp), on bytes; each gives bytes.
function convierte(funcion, bytes) {
  const p = copia(bytes);
  try {
    return bytes_de(funcion(p, bytes.length), nucleo._analisis_conversion_largo());
  } finally {
    nucleo._free(p);
  }
}

function es_utf8(bytes) {
  const p = copia(bytes);
  try {
    return nucleo._analisis_es_utf8(p, bytes.length) === 1;
  } finally {
    nucleo._free(p);
  }
}

// Console text (code page 437, CR LF) as the screen shows it.
function pantalla(bytes) {
  return decodifica.decode(convierte(nucleo._analisis_a_utf8, bytes)).replace(/\r\n/g, '\n');
}

// A file's text as the programs read it: code page 437 bytes, or UTF-8
// when the readers take it as UTF-8.
const como_se_lee = (bytes) => convierte(nucleo._analisis_desde_utf8, bytes);

// DOT from the drawing program, rendered as SVG (null when it failed),
// with its caption.
function dibuja(titulo, argumentos, nombre, bytes) {
  const r = corre('dibuja', argumentos, nombre, bytes, '');
  const svg = r.estado === 0 ? graphviz.renderString(decodifica.decode(r.consola), {format: 'svg'}) : null;
  return {titulo, svg};
}

// The blocks of tulvo's report: each expression and its error position.
// A block is "\n\n", the expression right-aligned in 30 columns, "\n\n",
// the tree or the error message, the separator and the prompt; no word
// holds a line end, so the separator and the prompt together end a block.
const fin_de_bloque = '---------------------------------\nPulsa una tecla para continuar...\n';

function expresiones_del_informe(texto) {
  const bloques = texto.split(fin_de_bloque);
  bloques.pop();  // what follows the last prompt
  return bloques.map((bloque) => {
    const lineas = bloque.split('\n');
    const error = /^\tError en la posici\u00f3n (\d+)$/.exec(lineas[4] ?? '');
    return {expresion: (lineas[2] ?? '').replace(/^ +/, ''), error: error ? Number(error[1]) : 0};
  });
}

function tarea_expresiones(bytes) {
  const r = corre('tulvo', ['expresiones.IN'], 'expresiones.IN', bytes, '');
  const texto = pantalla(r.consola);
  const lista = expresiones_del_informe(texto);
  const respuesta = {estado: r.estado, texto, expresiones: lista, dibujos: null, aviso: ''};
  const letras = lista.reduce((n, e) => n + e.expresion.length, 0);
  if (lista.length > MAXIMO_EXPRESIONES || letras > MAXIMO_LETRAS) {
    respuesta.aviso = `Sin dibujos: más de ${MAXIMO_EXPRESIONES} expresiones o de ${MAXIMO_LETRAS} caracteres.`;
  } else if (lista.length > 0) {
    respuesta.dibujos = [dibuja('Árboles sintácticos', ['--arbol', 'expresiones.IN'], 'expresiones.IN', bytes)];
  }
  return respuesta;
}

// The number of states a .DFA text announces, or Infinity when unreadable.
function estados_anunciados(bytes) {
  const m = /^\s*(\d+)/.exec(decodifica.decode(bytes.subarray(0, 64)));
  return m ? Number(m[1]) : Infinity;
}

function tarea_automatas(bytes) {
  const r = corre('minimizar', ['automata.DFA', 'minimo.DFA'], 'automata.DFA', bytes, 'minimo.DFA');
  const respuesta = {estado: r.estado, texto: pantalla(r.consola), fichero: r.fichero, minimo: '', dibujos: null,
                     aviso: ''};
  if (r.fichero) {
    // minimizar writes its file in the encoding it read its input in.
    respuesta.en_utf8 = es_utf8(bytes);
    const cp437 = respuesta.en_utf8 ? como_se_lee(r.fichero) : r.fichero;
    const utf8 = convierte(nucleo._analisis_a_utf8, cp437);
    respuesta.minimo = decodifica.decode(utf8).replace(/\r\n/g, '\n');
    respuesta.formas = {cp437, utf8};
  }
  if (r.estado !== 0) return respuesta;
  if (estados_anunciados(bytes) > MAXIMO_ESTADOS) {
    respuesta.aviso = `Sin dibujos: el autómata tiene más de ${MAXIMO_ESTADOS} estados.`;
  } else {
    respuesta.dibujos = [
      dibuja('El autómata y sus clases de estados equivalentes (qN: el estado N del mínimo)',
             ['--clases', 'automata.DFA'], 'automata.DFA', bytes),
      dibuja('El autómata mínimo', ['minimo.DFA'], 'minimo.DFA', r.fichero),
    ];
  }
  return respuesta;
}

function tarea_gramaticas(bytes) {
  const r = corre('gomix', ['gramatica.GRA'], 'gramatica.GRA', bytes, '');
  return {estado: r.estado, texto: pantalla(r.consola)};
}

const tareas = {
  expresiones: (m) => tarea_expresiones(m.bytes),
  automatas: (m) => tarea_automatas(m.bytes),
  gramaticas: (m) => tarea_gramaticas(m.bytes),
  lee: (m) => ({texto: pantalla(como_se_lee(m.bytes))}),
  corre: (m) => {
    const r = corre(m.programa, m.argumentos, m.entrada, m.bytes, m.salida);
    return {estado: r.estado, texto: pantalla(r.consola), fichero: r.fichero};
  },
};

self.onmessage = async (evento) => {
  const m = evento.data;
  if (m.tarea === 'arranca') {
    importScripts(...m.guiones);
    preparado = Promise.all([crea_nucleo({wasmBinary: m.wasm}), Viz.instance()]);
    return;
  }
  try {
    [nucleo, graphviz] = await preparado;
    self.postMessage({id: m.id, ...tareas[m.tarea](m)});
  } catch (e) {
    self.postMessage({id: m.id, fallo: String(e && e.message ? e.message : e)});
  }
};
