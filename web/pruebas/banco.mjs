// Benchmark of the page (it measures and prints; it asserts nothing): the
// time to minimize a random automaton and show the result in the page,
// against the console minimizar on the same file, for 10^4 and 10^5 states.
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

import {arranca_navegador, sirve} from './comun.mjs';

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
    return [performance.now() - inicio, hueco];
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
    await pagina.waitForFunction(() => document.getElementById('automatas').dataset.corrida === 'terminada',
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
} finally {
  await navegador.close();
  servidor.cierra();
  fs.rmSync(temporal, {recursive: true, force: true});
}
