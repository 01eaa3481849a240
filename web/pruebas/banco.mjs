// Benchmark of the page (it measures and prints; it asserts nothing).
//
// 1. The time to minimize a random automaton and show the result in the
//    page, against the console minimizar on the same file, for 10^4 and
//    10^5 states.
// 2. Graphviz's layout time in the page's drawing worker, by the size of
//    the drawing (nodes and edges), for the shapes the page draws: random
//    automata on two and three symbols, with and without their classes,
//    cycles, chains and expression trees. The page's drawing limits come
//    from this table: what lays out here in about a quarter of a second,
//    which a phone, some four times slower, takes about a second over.
// 3. The longest wait between two frames, from the click to a second after
//    the result is shown, for large inputs: a megabyte of short
//    expressions pasted, and a 10^6-state automaton opened as a file; and
//    the page's JavaScript memory with that result shown and once a small
//    input's result has replaced it.
//
//   node banco.mjs --sitio DIR --programas DIR [--veces N]
//
// The page's time runs from the click on "Minimizar" (the file already
// opened) to the end of the first frame that lays the result out; the console
// program's is the whole process. Both are medians of N runs (5 unless
// told), taken alternately. It also gives the longest wait between two
// frames of the page while the worker computes, and the time of the core
// alone: minimizar in the worker on the same bytes, from the request to
// its answer, with nothing shown.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {parseArgs} from 'node:util';

import {aleatorio, arranca_navegador, sirve} from './comun.mjs';

const {values: opciones} = parseArgs({
  options: {sitio: {type: 'string'}, programas: {type: 'string'}, veces: {type: 'string', default: '5'}},
});
const veces = Number(opciones.veces);
const temporal = fs.mkdtempSync(path.join(os.tmpdir(), 'banco-pagina-'));

// A random complete automaton over {a, b, c}, a third of its states
// accepting, from a fixed seed.
function automata(estados) {
  let semilla = 12345;
  const azar = (n) => {
    semilla = (semilla * 1103515245 + 12345) % 2147483648;
    return semilla % n;
  };
  const lineas = [`${estados} 0`];
  for (let s = 0; s < estados; s++) {
    lineas.push(`${s} ${azar(3) === 0 ? 1 : 0} 3 a ${azar(estados)} b ${azar(estados)} c ${azar(estados)}`);
  }
  return Buffer.from(lineas.join('\r\n') + '\r\n');
}

const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

function consola(fichero) {
  const inicio = process.hrtime.bigint();
  const r = spawnSync(path.resolve(opciones.programas, 'minimizar'), [fichero, path.join(temporal, 'minimo.DFA')],
                      {stdio: 'ignore'});
  if (r.status !== 0) throw new Error(`minimizar ended with ${r.status}`);
  return Number(process.hrtime.bigint() - inicio) / 1e6;
}

async function en_pagina(pagina) {
  return pagina.evaluate(async () => {
    const panel = document.getElementById('automatas');
    panel.dataset.corrida = '';
    // The longest wait between two frames while the worker computes tells
    // how responsive the page stays.
    let ultimo = performance.now();
    let hueco = 0;
    const marca = (t) => {
      if (panel.dataset.corrida !== 'en-curso') return;  // the frame that lays out the result is not counted
      hueco = Math.max(hueco, t - ultimo);
      ultimo = t;
      requestAnimationFrame(marca);
    };
    const inicio = performance.now();
    panel.querySelector('.ejecuta').click();
    requestAnimationFrame(marca);
    while (panel.dataset.corrida !== 'terminada') await new Promise((r) => setTimeout(r, 1));
    // A frame callback runs before that frame's layout and paint; a task
    // queued from it runs after them.
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    const tiempo = performance.now() - inicio;
    // The drawings follow the text: they are not counted, but the next
    // measure waits for them.
    while (panel.dataset.dibujos !== 'hechos') await new Promise((r) => setTimeout(r, 5));
    return [tiempo, hueco];
  });
}

// minimizar alone in the page's worker, on the bytes of the file opened.
async function en_nucleo(pagina) {
  return pagina.evaluate(async () => {
    const bytes = document.getElementById('automatas').cargado;
    const inicio = performance.now();
    // nucleo: the page's own worker
    const r = await nucleo.pide({tarea: 'corre', programa: 'minimizar', argumentos: ['a.DFA', 'm.DFA'],
                                 entrada: 'a.DFA', bytes, salida: 'm.DFA'});
    if (r.estado !== 0) throw new Error(`minimizar ended with ${r.estado}`);
    return performance.now() - inicio;
  });
}

// --- 1b. The text before the drawings: the time to the text of a small
// automaton, and of the two whose drawings once held the text back for
// 39 s and for ever.
async function mide_texto_primero(pagina) {
  const entradas = [['the gallery\'s automata.DFA', '5 0\n0 0 2 a 1 b 2\n1 0 2 a 1 b 3\n2 0 2 a 1 b 2\n3 0 2 a 1 b 4\n4 1 2 a 1 b 2\n'],
    ['a random automaton of 200 states on 2 symbols', aleatorio(200)],
    ['a cycle of 200 states with 4 classes', ciclo(200, 4)]];
  console.log('\nFrom the click to the frame that shows the text (median of ' + veces + '):');
  for (const [nombre, texto] of entradas) {
    await pagina.evaluate((t) => {
      const area = document.querySelector('#automatas textarea');
      area.value = t;
      area.dispatchEvent(new Event('input', {bubbles: true}));
    }, texto);
    const tiempos = [];
    for (let i = 0; i < veces; i++) tiempos.push((await en_pagina(pagina))[0]);
    console.log(`  ${nombre}: ${mediana(tiempos).toFixed(1)} ms`);
  }
}

// --- 2. Layout times.
function dot_nativo(argumentos, nombre, texto) {
  const fichero = path.join(temporal, nombre);
  fs.writeFileSync(fichero, texto);
  const r = spawnSync(path.resolve(opciones.programas, 'dibuja'), [...argumentos, fichero], {maxBuffer: 1 << 30});
  if (r.status !== 0) throw new Error(`dibuja ended with ${r.status}`);
  return r.stdout.toString('utf8');
}

// Nodes and edges as the page counts them: the worker's own
// tamano_del_dibujo, taken from the text of trabajador.js (a worker
// script, not a module), so that the two counts cannot drift apart.
const tamano_del_dibujo = (() => {
  const fuente = fs.readFileSync(new URL('../trabajador.js', import.meta.url), 'utf8');
  const definicion = /^function tamano_del_dibujo\(dot\) \{\n[^]*?\n\}\n/mu.exec(fuente);
  if (!definicion) throw new Error('tamano_del_dibujo not found in trabajador.js');
  return new Function(`${definicion[0]}return tamano_del_dibujo;`)();
})();

function aleatorio_de(estados, simbolos, semilla) {
  const azar = (n) => {
    semilla = (semilla * 1103515245 + 12345) % 2147483648;
    return semilla % n;
  };
  const lineas = [`${estados} 0`];
  for (let s = 0; s < estados; s++) {
    const trans = [...'abc'.slice(0, simbolos)].map((c) => `${c} ${azar(estados)}`).join(' ');
    lineas.push(`${s} ${azar(3) === 0 ? 1 : 0} ${simbolos} ${trans}`);
  }
  return lineas.join('\n') + '\n';
}

const ciclo = (n, cada) => [`${n} 0`, ...Array.from({length: n}, (_, k) => `${k} ${k % cada === 0 ? 1 : 0} 1 a ${(k + 1) % n}`)]
    .join('\n') + '\n';

// Each entry: a name and the DOT texts of one shape and size; random
// automata come in several seeds, since Graphviz's time varies much from
// one automaton to another of the same size.
const semillas = [777, 4242, 31337];

function dibujos_a_medir() {
  const lista = [];
  for (const [simbolos, tamanos] of [[2, [25, 50, 60, 67, 75, 100, 150, 200]], [3, [25, 40, 50, 60, 75, 100]]]) {
    for (const n of tamanos) {
      const textos = semillas.map((s) => aleatorio_de(n, simbolos, s));
      lista.push([`random, ${simbolos} symbols, ${n} states`, textos.map((t) => dot_nativo([], 'a.DFA', t))]);
      lista.push([`  the same with their classes`, textos.map((t) => dot_nativo(['--clases'], 'a.DFA', t))]);
    }
  }
  for (const [n, cada] of [[100, 4], [200, 4], [150, 150], [300, 300]]) {
    lista.push([`cycle of ${n} states, ${cada} classes, with them`, [dot_nativo(['--clases'], 'a.DFA', ciclo(n, cada))]]);
  }
  for (const palabras of [25, 50, 100, 200]) {
    const texto = Array.from({length: palabras}, (_, i) => '(a|b)*ab'.repeat(1 + i % 3)).join(' ');
    lista.push([`trees of ${palabras} expressions`, [dot_nativo(['--arbol'], 'e.IN', texto)]]);
  }
  return lista;
}

// The layout time of each drawing in one of the page's drawing workers
// (started beforehand): per drawing the median of `veces` layouts, and per
// entry the mean size and the largest and smallest of those medians.
async function mide_dibujos(pagina) {
  console.log(`\nGraphviz layout in the page's drawing worker (medians of ${veces}; random automata in ` +
              `${semillas.length} seeds, the slowest and the fastest):`);
  await pagina.evaluate(async () => {
    window.banco_dibujante = new dibujante();  // the page's own class
    await window.banco_dibujante.dibuja('digraph { a -> b }');
  });
  for (const [nombre, dots] of dibujos_a_medir()) {
    const medianas = [];
    let total = 0;
    for (const dot of dots) {
      const {nodos, aristas} = tamano_del_dibujo(dot);
      total += nodos + aristas;
      const tiempos = [];
      for (let i = 0; i < veces; i++) {
        tiempos.push(await pagina.evaluate(async (d) => {
          const inicio = performance.now();
          await window.banco_dibujante.dibuja(d);
          return performance.now() - inicio;
        }, dot));
      }
      medianas.push(mediana(tiempos));
    }
    const tiempo = medianas.length > 1 ? `${Math.max(...medianas).toFixed(0).padStart(6)} ms, fastest ` +
                                         `${Math.min(...medianas).toFixed(0)} ms`
                                       : `${medianas[0].toFixed(0).padStart(6)} ms`;
    console.log(`  ${nombre.padEnd(44)} ${String(Math.round(total / dots.length)).padStart(5)} nodes and edges: ${tiempo}`);
  }
}

// --- 3. Large inputs: the longest frame gap and the memory kept.
// Runs `accion` in the page and gives the longest gap between two frames
// from then until a second after the panel's run has ended.
async function hueco_mayor(pagina, panel, accion, ...argumentos) {
  await pagina.evaluate((p) => {
    const s = document.getElementById(p);
    s.dataset.corrida = '';
    window.banco_hueco = 0;
    let ultimo = performance.now();
    let fin = Infinity;
    const marca = (t) => {
      window.banco_hueco = Math.max(window.banco_hueco, t - ultimo);
      ultimo = t;
      if (fin === Infinity && ['terminada', 'fallida'].includes(s.dataset.corrida)) fin = t + 1000;
      if (t < fin) requestAnimationFrame(marca);
      else window.banco_listo = true;
    };
    window.banco_listo = false;
    requestAnimationFrame(marca);
  }, panel);
  const inicio = Date.now();
  // The browser's memory, sampled meanwhile: its peak.
  let pico = 0;
  const muestreo = setInterval(() => { pico = Math.max(pico, memoria_del_navegador(raiz_del_navegador)); }, 100);
  await accion(...argumentos);
  await pagina.waitForFunction(() => window.banco_listo, {timeout: 600000, polling: 100});
  clearInterval(muestreo);
  return {hueco: await pagina.evaluate(() => window.banco_hueco), total: Date.now() - inicio, pico};
}

// The resident memory of the browser and all its processes (the page's
// renderer and the workers), in MB, from Linux's /proc.
function memoria_del_navegador(raiz) {
  const padres = new Map();
  for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const estado = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      padres.set(Number(pid), Number(estado.slice(estado.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const del_navegador = new Set([raiz]);
  for (let crecio = true; crecio;) {
    crecio = false;
    for (const [pid, padre] of padres) {
      if (del_navegador.has(padre) && !del_navegador.has(pid)) {
        del_navegador.add(pid);
        crecio = true;
      }
    }
  }
  let kb = 0;
  for (const pid of del_navegador) {
    try {
      kb += Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return kb / 1024;
}

async function memoria_js(pagina) {
  const cdp = await pagina.createCDPSession();
  await cdp.send('HeapProfiler.collectGarbage');
  const {usedSize} = await cdp.send('Runtime.getHeapUsage');
  await cdp.detach();
  return usedSize / 2 ** 20;
}

let raiz_del_navegador = 0;  // the browser's process id

async function mide_grandes(pagina, raiz) {
  console.log('\nLarge inputs: the longest gap between frames, from the click to a second after the result:');
  await pagina.click('#pestana-expresiones');
  const palabras = [];
  let semilla = 1;
  for (let largo = 0; largo < 1 << 20;) {
    semilla = (semilla * 1103515245 + 12345) % 2147483648;
    const palabra = 'ab|*()'.slice(semilla % 3, semilla % 3 + 1 + (semilla >> 8) % 5);
    palabras.push(palabra);
    largo += palabra.length + 1;
  }
  const pegado = palabras.join(' ');
  const antes = await memoria_js(pagina);
  const antes_rss = memoria_del_navegador(raiz);
  // The paste itself, the browser's own work on its text box, is measured
  // apart: from the end of its frame on, the page's.
  const pegar = await pagina.evaluate(async (t) => {
    const area = document.querySelector('#expresiones textarea');
    const inicio = performance.now();
    area.value = t;
    area.dispatchEvent(new Event('input', {bubbles: true}));
    await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
    return performance.now() - inicio;
  }, pegado);
  const r = await hueco_mayor(pagina, 'expresiones', () => pagina.evaluate(() => {
    document.querySelector('#expresiones .ejecuta').click();
  }));
  const con = await memoria_js(pagina);
  const con_rss = memoria_del_navegador(raiz);
  console.log(`  1 MB of short expressions pasted (${palabras.length} expressions): the paste's frame ` +
              `${pegar.toFixed(0)} ms; then the longest gap ${r.hueco.toFixed(0)} ms, ` +
              `${(r.total / 1000).toFixed(1)} s to the result and a second more`);
  await hueco_mayor(pagina, 'expresiones', () => pagina.evaluate(() => {
    const area = document.querySelector('#expresiones textarea');
    area.value = 'ab a)';
    area.dispatchEvent(new Event('input', {bubbles: true}));
    document.querySelector('#expresiones .ejecuta').click();
  }));
  const despues = await memoria_js(pagina);
  await new Promise((r) => setTimeout(r, 1000));  // a worker thrown away takes a moment to go
  const despues_rss = memoria_del_navegador(raiz);
  console.log(`  the page's JavaScript memory: ${antes.toFixed(1)} MB before, ${con.toFixed(1)} MB with that result ` +
              `shown, ${despues.toFixed(1)} MB once a small input's result replaced it; the browser's resident ` +
              `memory, all its processes: ${antes_rss.toFixed(0)}, ${con_rss.toFixed(0)} and ${despues_rss.toFixed(0)} MB`);
  // A report larger than the core keeps between runs: a word of 8,000
  // characters, 192 MB of report.
  const g1 = await hueco_mayor(pagina, 'expresiones', () => pagina.evaluate(() => {
    const area = document.querySelector('#expresiones textarea');
    area.value = 'a'.repeat(8000);
    area.dispatchEvent(new Event('input', {bubbles: true}));
    document.querySelector('#expresiones .ejecuta').click();
  }));
  const con_grande = memoria_del_navegador(raiz);
  await hueco_mayor(pagina, 'expresiones', () => pagina.evaluate(() => {
    const area = document.querySelector('#expresiones textarea');
    area.value = 'ab a)';
    area.dispatchEvent(new Event('input', {bubbles: true}));
    document.querySelector('#expresiones .ejecuta').click();
  }));
  await new Promise((r) => setTimeout(r, 1000));
  console.log(`  a word of 8,000 characters (a 192 MB report): longest gap ${g1.hueco.toFixed(0)} ms, ` +
              `${(g1.total / 1000).toFixed(1)} s to the result and a second more; the browser's resident memory ` +
              `${g1.pico.toFixed(0)} MB at its peak, ${con_grande.toFixed(0)} MB with the result shown, ` +
              `${memoria_del_navegador(raiz).toFixed(0)} MB once a small input's result replaced it`);
  await pagina.click('#pestana-automatas');
  const fichero = path.join(temporal, 'millon.DFA');
  fs.writeFileSync(fichero, automata(1e6));
  const control = await pagina.$('#automatas input[type=file]');
  const g = await hueco_mayor(pagina, 'automatas', () => control.uploadFile(fichero));
  console.log(`  a 10^6-state automaton (${(fs.statSync(fichero).size / 2 ** 20).toFixed(1)} MB) opened as a file: ` +
              `longest gap ${g.hueco.toFixed(0)} ms, ${(g.total / 1000).toFixed(1)} s to the result and a second more`);
}

const servidor = await sirve(opciones.sitio);
const navegador = await arranca_navegador(temporal);
try {
  const pagina = await navegador.newPage();
  await pagina.goto(`${servidor.direccion}/#automatas`, {waitUntil: 'load'});
  for (const estados of [1e4, 1e5]) {
    const fichero = path.join(temporal, `aleatorio-${estados}.DFA`);
    fs.writeFileSync(fichero, automata(estados));
    const control = await pagina.$('#automatas input[type=file]');
    await pagina.evaluate(() => { document.getElementById('automatas').dataset.corrida = ''; });
    await control.uploadFile(fichero);  // opening the file runs it once: a warm-up
    await pagina.waitForFunction(() => document.getElementById('automatas').dataset.dibujos === 'hechos',
                                 {timeout: 300000});
    const tiempos = {pagina: [], consola: [], huecos: [], nucleo: []};
    for (let i = 0; i < veces; i++) {
      tiempos.consola.push(consola(fichero));
      const [t, hueco] = await en_pagina(pagina);
      tiempos.pagina.push(t);
      tiempos.huecos.push(hueco);
      tiempos.nucleo.push(await en_nucleo(pagina));
    }
    const [p, c, n] = [mediana(tiempos.pagina), mediana(tiempos.consola), mediana(tiempos.nucleo)];
    console.log(`${estados} states (medians of ${veces}): page ${p.toFixed(1)} ms, console ${c.toFixed(1)} ms, ` +
                `page / console = ${(p / c).toFixed(2)}; the core alone in the worker ${n.toFixed(1)} ms, ` +
                `core / console = ${(n / c).toFixed(2)}; longest gap between frames while the worker computes ` +
                `${mediana(tiempos.huecos).toFixed(1)} ms`);
  }
  await mide_texto_primero(pagina);
  await mide_dibujos(pagina);
  raiz_del_navegador = navegador.process().pid;
  await mide_grandes(pagina, raiz_del_navegador);
} finally {
  await navegador.close();
  servidor.cierra();
  fs.rmSync(temporal, {recursive: true, force: true});
}
