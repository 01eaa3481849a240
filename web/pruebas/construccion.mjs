// Browser tests of the page's automata tools: the construction of an
// expression's automata (construye, then minimizar), the steps of the
// refinement (minimizar --pasos, dibuja --pasada), the comparison box and
// the word test (compara), in a headless Chromium on the built site. Every
// text shown must be the console program's standard output on the same
// files, decoded from code page 437 by iconv; every download the very
// bytes of the program's output file; every highlighted path the states
// the program's text names.
//
//   node construccion.mjs --sitio DIR --programas DIR --ejemplos DIR [--capturas DIR]
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {abre_pagina, arranca_navegador, baja, lee_opciones, pantalla, recuento, sirve} from './comun.mjs';

const opciones = lee_opciones();
const temporal = fs.mkdtempSync(path.join(os.tmpdir(), 'construccion-'));
const espera = Number(process.env.ESPERA_PAGINA ?? 120000);
const {comprueba, compara, termina} = recuento();

// A console program run on files of its own: {estado, texto, ficheros}
// with the bytes of every file the run left behind, by name.
function nativo(programa, argumentos, ficheros) {
  const carpeta = fs.mkdtempSync(path.join(temporal, 'corrida-'));
  for (const [nombre, bytes] of Object.entries(ficheros)) fs.writeFileSync(path.join(carpeta, nombre), bytes);
  const r = spawnSync(path.join(opciones.programas, programa), argumentos,
                      {cwd: carpeta, stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 30});
  const salida = {};
  for (const nombre of fs.readdirSync(carpeta)) salida[nombre] = fs.readFileSync(path.join(carpeta, nombre));
  return {estado: r.status, texto: pantalla(r.stdout), ficheros: salida};
}

// A small random generator of its own, so that a failure can be run again.
let semilla = Number(process.env.SEMILLA ?? 2027);
function azar(n) {
  semilla = (semilla * 1103515245 + 12345) % 2147483648;
  return Math.floor((semilla / 2147483648) * n);
}

// A random expression of every construct: letters, &, |, *, parentheses.
function expresion_al_azar(hondo = 0) {
  const r = azar(hondo > 3 ? 3 : 7);
  if (r === 0) return 'abc'[azar(3)];
  if (r === 1) return azar(4) === 0 ? '&' : 'ab'[azar(2)];
  if (r === 2) return 'abc'[azar(3)] + 'ab'[azar(2)];
  if (r === 3) return expresion_al_azar(hondo + 1) + '|' + expresion_al_azar(hondo + 1);
  if (r === 4) return '(' + expresion_al_azar(hondo + 1) + ')*';
  if (r === 5) return expresion_al_azar(hondo + 1) + expresion_al_azar(hondo + 1);
  return '(' + expresion_al_azar(hondo + 1) + ')';
}

// A random automaton, partial, with a state that may leave (a target
// outside it), over a or b.
function automata_al_azar() {
  const n = 1 + azar(6);
  const lineas = [`${n}`, `${azar(n)}`];
  for (let q = 0; q < n; q++) {
    const movimientos = [];
    for (const c of 'ab') {
      if (azar(4) === 0) continue;
      movimientos.push(`${c} ${azar(12) === 0 ? n + 2 : azar(n)}`);
    }
    lineas.push(`${q} ${azar(2)} ${movimientos.length}${movimientos.length ? ' ' + movimientos.join(' ') : ''}`);
  }
  return lineas.join('\n') + '\n';
}

// Waits until a predicate on the page holds.
async function hasta(pagina, funcion, ...argumentos) {
  await pagina.waitForFunction(funcion, {timeout: espera}, ...argumentos);
}

// Every figure inside `selector` settled: drawn, offered or failed.
const asentadas = (selector) => {
  const figuras = [...document.querySelectorAll(`${selector} figure.propia`)];
  const lugares = [...document.querySelectorAll(`${selector} .lugar-dibujo`)];
  return lugares.every((l) => !l.querySelector('.espera') || l.querySelector('figure[data-estado=aplazado]')) &&
      figuras.every((f) => f.dataset.estado !== 'dibujando');
};

// The states highlighted in each drawing inside `selector`: the path's
// states by their names, the current one last.
function resaltados(pagina, selector) {
  return pagina.$$eval(`${selector} figure.propia svg`, (svgs) => svgs.map((svg) => ({
    camino: [...svg.querySelectorAll('g.node.en-camino > title')].map((t) => t.textContent),
    actual: [...svg.querySelectorAll('g.node.actual > title')].map((t) => t.textContent),
    aristas: svg.querySelectorAll('g.edge.en-camino').length,
  })));
}

async function elige_panel(pagina, panel) {
  await pagina.click(`#pestana-${panel}`);
}

// Puts a value in a text box as typing it would.
async function escribe(pagina, selector, valor) {
  await pagina.$eval(selector, (e, v) => {
    e.value = v;
    e.dispatchEvent(new Event('input', {bubbles: true}));
  }, valor);
}

// --- Expresiones: the construction.
async function construye_en_pagina(pagina, expresion) {
  await escribe(pagina, '#expresion-construye', expresion);
  await pagina.$eval('.construccion', (s) => { delete s.dataset.estado; });
  await pagina.click('.construye-boton');
  await hasta(pagina, () => document.querySelector('.construccion').dataset.estado === 'hecho');
  await hasta(pagina, asentadas, '.construccion .figuras');
  return pagina.$eval('.construccion', (s) => ({
    construye: s.querySelector('.texto-construye').textContent,
    minimizar: s.querySelector('.texto-minimizar').textContent,
    minimo: s.querySelector('.fichero-minimo').textContent,
    estado: Number(s.dataset.construye),
    figuras: [...s.querySelectorAll('.cuerpo-construccion > .figuras > .lugar-dibujo')].map((l) => {
      const svg = l.querySelector('svg');
      return svg ? [...svg.querySelectorAll('g.node > title')].map((t) => t.textContent).filter((n) => /^\d+$/.test(n)).length
        : -1;
    }),
    clases: [...(s.querySelectorAll('.cuerpo-construccion > .figuras > .lugar-dibujo')[2]?.querySelectorAll('svg g.cluster > title') ?? [])]
      .filter((t) => /^cluster_q\d+$/.test(t.textContent)).length,
  }));
}

async function prueba_construccion(pagina, expresion, {descargas = false} = {}) {
  const nombre = `construye ${JSON.stringify(expresion)}`;
  const bytes = Buffer.from(expresion, 'utf8');
  const n = nativo('construye', ['expresion.IN', 'automata.DFA'], {'expresion.IN': bytes});
  const r = await construye_en_pagina(pagina, expresion);
  compara(`${nombre}: its text`, n.texto, r.construye);
  compara(`${nombre}: its status`, String(n.estado), String(r.estado));
  const afd = n.ficheros['automata.DFA'];
  const a_la_vista = await pagina.$$eval('.cuerpo-construccion > *', (es) => es.filter((e) => getComputedStyle(e).display !== 'none')
    .map((e) => e.className || e.tagName));
  if (!afd) {
    compara(`${nombre}: only construye's text shown`, 'H3 texto-construye', a_la_vista.join(' '));
    return;
  }
  comprueba(`${nombre}: the downloads, drawings, comparison and word test shown`,
            ['bajadas', 'figuras', 'comparacion herramienta', 'prueba herramienta'].every((c) => a_la_vista.includes(c)),
            `  ${a_la_vista.join(' ')}`);
  const m = nativo('minimizar', ['automata.DFA', 'minimo.DFA'], {'automata.DFA': afd});
  compara(`${nombre}: minimizar's text`, m.texto, r.minimizar);
  compara(`${nombre}: the minimal automaton shown`, m.ficheros['minimo.DFA'].toString('latin1').replace(/\r\n/g, '\n'),
          r.minimo);
  const estados = (patron, texto) => Number(patron.exec(texto)[1]);
  const afn = estados(/Autómata de Thompson: (\d+) estado/u, n.texto);
  const subconjuntos = estados(/Subconjuntos: (\d+) estado/u, n.texto);
  const minimos = Number(m.ficheros['minimo.DFA'].toString('latin1').split(/\s+/u)[0]);
  // Each drawing has the automaton's states, and a small one is laid out
  // at once (a larger one may be offered instead).
  const esperados = [afn, subconjuntos, subconjuntos, minimos];
  compara(`${nombre}: the drawings' states`, JSON.stringify(esperados.map((k, i) => (k > 20 && r.figuras[i] < 0 ? -1 : k))),
          JSON.stringify(r.figuras));
  if (r.figuras[2] >= 0) compara(`${nombre}: one class per minimal state`, String(minimos), String(r.clases));
  if (descargas) {
    for (const [boton, fichero, esperado] of [['.baja-afd', 'automata.DFA', afd],
      ['.baja-minimo', 'minimo.DFA', m.ficheros['minimo.DFA']]]) {
      const bajado = await baja(pagina, boton, temporal);
      compara(`${nombre}: the download's name`, fichero, bajado.nombre);
      comprueba(`${nombre}: ${fichero} downloaded byte for byte`, bajado.bytes.equals(esperado));
    }
  }
}

// The comparison box of a panel: the text and the highlighted paths.
async function prueba_comparacion(pagina, seccion, primero, otro, nombre) {
  await escribe(pagina, `${seccion} .comparacion textarea`, otro);
  await pagina.$eval(`${seccion} .comparacion`, (s) => { delete s.dataset.estado; });
  await pagina.click(`${seccion} .comparacion button.compara`);
  await hasta(pagina, (s) => document.querySelector(s).dataset.estado === 'hecho', `${seccion} .comparacion`);
  await hasta(pagina, asentadas, `${seccion} .comparacion`);
  const bytes = Buffer.from(otro, 'utf8');
  const segundo = /^\s*[-+0-9]/u.test(otro) ? 'otro.DFA' : 'otra.IN';
  const n = nativo('compara', [primero.nombre, segundo], {[primero.nombre]: primero.bytes, [segundo]: bytes});
  const texto = await pagina.$eval(`${seccion} .texto-compara`, (p) => p.textContent);
  compara(`${nombre}: compara's text`, n.texto, texto);
  compara(`${nombre}: the verdict`, String(n.estado),
          await pagina.$eval(`${seccion} .comparacion`, (s) => s.dataset.resultado));
  if (n.estado !== 1) return;
  // Each side's path: the states its line names, all highlighted, the last
  // one current.
  const esperados = [primero.nombre, segundo].map((o) => {
    const linea = n.texto.split('\n').find((l) => l.startsWith(o + ': '));
    const estados = linea.slice(o.length + 2).replace(/, (acepta|rechaza)$/u, '').split(/ -.-> /u)
      .filter((q) => q !== '(ninguno)');
    return {camino: [...new Set(estados.slice(0, -1))].filter((q) => q !== estados.at(-1)).sort(),
            actual: estados.slice(-1)};
  });
  const vistos = (await resaltados(pagina, `${seccion} .comparacion`)).map((d) => ({camino: d.camino.sort(), actual: d.actual}));
  compara(`${nombre}: the paths highlighted in both drawings`, JSON.stringify(esperados), JSON.stringify(vistos));
}

// The word test of a panel, and its steps by keyboard.
async function prueba_palabra(pagina, seccion, operando, palabra, nombre) {
  await escribe(pagina, `${seccion} .prueba input`, palabra);
  await pagina.$eval(`${seccion} .prueba`, (s) => { delete s.dataset.estado; });
  await pagina.click(`${seccion} .prueba .prueba-boton`);
  await hasta(pagina, (s) => document.querySelector(s).dataset.estado === 'hecho', `${seccion} .prueba`);
  await hasta(pagina, asentadas, `${seccion} .prueba`);
  const n = nativo('compara', ['--palabra', palabra, operando.nombre], {[operando.nombre]: operando.bytes});
  compara(`${nombre}: compara --palabra's text`, n.texto,
          await pagina.$eval(`${seccion} .texto-prueba`, (p) => p.textContent));
  compara(`${nombre}: its status`, String(n.estado), await pagina.$eval(`${seccion} .prueba`, (s) => s.dataset.resultado));
  const estados = n.texto.split('\n')[0].split(/ -.-> /u);
  // Home goes to the start, then each right arrow one step on.
  await pagina.focus(`${seccion} .prueba .pasador input[type=range]`);
  await pagina.keyboard.press('Home');
  for (let k = 0; k < estados.length; k++) {
    const paso = await pagina.$eval(`${seccion} .prueba .pasador`, (p) => Number(p.dataset.paso));
    compara(`${nombre}: step ${k} by keyboard`, String(k), String(paso));
    const [dibujo] = await resaltados(pagina, `${seccion} .prueba`);
    if (!dibujo) break;
    const actual = estados[k] === '(ninguno)' ? [] : [estados[k]];
    compara(`${nombre}: the current state at step ${k}`, JSON.stringify(actual), JSON.stringify(dibujo.actual));
    // Each transition passed once is highlighted, however often it is passed.
    const pasadas = new Set();
    for (let j = 0; j < k && estados[j + 1] !== '(ninguno)'; j++) pasadas.add(`${estados[j]}->${estados[j + 1]}`);
    compara(`${nombre}: the transitions passed at step ${k}`, String(pasadas.size), String(dibujo.aristas));
    await pagina.keyboard.press('ArrowRight');
  }
}

// --- Autómatas: the steps of the refinement.
async function minimiza_en_pagina(pagina, texto) {
  await pagina.$eval('#automatas', (s) => { delete s.dataset.corrida; });
  await pagina.$eval('#automatas .pasos', (s) => { delete s.dataset.estado; });
  await escribe(pagina, '#texto-automatas', texto);
  await pagina.click('#automatas .ejecuta');
  await hasta(pagina, () => document.getElementById('automatas').dataset.corrida === 'terminada');
  await hasta(pagina, () => {
    const s = document.querySelector('#automatas .pasos');
    return s.dataset.estado === 'hecho' || s.hidden;
  });
}

async function prueba_pasos(pagina, texto, nombre) {
  const bytes = Buffer.from(texto, 'utf8');
  await minimiza_en_pagina(pagina, texto);
  const n = nativo('minimizar', ['--pasos', 'automata.DFA', 'minimo.DFA'], {'automata.DFA': bytes});
  if (n.estado === 253 || n.estado === 254) {
    comprueba(`${nombre}: no steps for a badly formed automaton`, await pagina.$eval('#automatas .pasos', (s) => s.hidden));
    comprueba(`${nombre}: no comparison or word test for a badly formed automaton`,
              await pagina.$eval('#automatas .herramientas', (s) => getComputedStyle(s).display === 'none'));
    return;
  }
  compara(`${nombre}: every step's text`, n.texto, await pagina.$eval('#automatas .texto-pasos', (p) => p.textContent));
  const pasos = n.texto.split(/(?=^Pasada \d+:)/mu);
  compara(`${nombre}: how many steps`, String(pasos.length),
          await pagina.$eval('#automatas .pasos', (s) => s.dataset.pasos));
  // Step by step with the keyboard, from the text of the step: its text,
  // and in its drawing one cluster per block.
  await pagina.focus('#automatas .pasos .pasador input[type=range]');
  await pagina.keyboard.press('Home');
  await pagina.focus('#automatas .texto-paso');
  for (let k = 0; k < pasos.length; k++) {
    await hasta(pagina, (j) => document.querySelector('#automatas .pasos').dataset.paso === String(j), k);
    await hasta(pagina, asentadas, '#automatas .pasos');
    const visto = await pagina.$eval('#automatas .pasos', (s) => ({
      texto: s.querySelector('.texto-paso').textContent,
      bloques: [...s.querySelectorAll('.dibujo-paso svg g.cluster > title')].filter((t) => /^cluster_[bq]\d+$/.test(t.textContent)).length,
      dibujado: !!s.querySelector('.dibujo-paso svg'),
      fuera: [...s.querySelectorAll('.dibujo-paso svg g.cluster > title')].some((t) => t.textContent === 'cluster_fuera'),
      divisiones: s.querySelectorAll('.texto-paso .divide').length,
      salidas: s.querySelectorAll('.texto-paso .sale').length,
    }));
    compara(`${nombre}: the text of step ${k}`, pasos[k], visto.texto);
    const linea = /^(?:Partición inicial|  Resultado): (.*)$/mu.exec(pasos[k])?.[1];
    if (linea !== undefined && visto.dibujado) {
      // An empty block (no accepting state) has no cluster to draw.
      compara(`${nombre}: one cluster per block at step ${k}`, String((linea.match(/\{[^}]+\}/gu) ?? []).length),
              String(visto.bloques));
    }
    compara(`${nombre}: the splits of step ${k} stand out`, String((pasos[k].match(/ -> /gu) ?? []).length),
            String(visto.divisiones));
    compara(`${nombre}: the states that leave at step ${k} stand out`,
            String((pasos[k].match(/^ +sale |no queda ningún estado/gmu) ?? []).length), String(visto.salidas));
    await pagina.keyboard.press('ArrowRight');
  }
}

// The page fits the screen: no horizontal scroll.
async function prueba_anchura(pagina, capturas) {
  for (const [ancho, sufijo] of [[1280, ''], [390, '-movil']]) {
    await pagina.setViewport({width: ancho, height: 900});
    for (const [panel, captura] of capturas) {
      await elige_panel(pagina, panel);
      await new Promise((listo) => setTimeout(listo, 300));
      const ancho_pagina = await pagina.evaluate(() => document.documentElement.scrollWidth);
      comprueba(`${panel} at ${ancho} pixels fits the screen`, ancho_pagina <= ancho, `  ${ancho_pagina} pixels wide`);
      // A drawing that fits its frame offers no fitting; one wider offers it,
      // and once fitted is no wider than its frame.
      const ajustes = await pagina.$$eval(`#${panel} figure.propia[data-estado=dibujado]`, (fs) => fs.map((f) => {
        const svg = f.querySelector('svg');
        return {cabe: svg.getBoundingClientRect().width < f.clientWidth + 1, boton: !f.querySelector('button.encaja').hidden};
      }));
      comprueba(`${panel} at ${ancho} pixels: the fitting offered where a drawing is wider than its frame`,
                ajustes.length > 0 && ajustes.every((a) => a.cabe !== a.boton), `  ${JSON.stringify(ajustes)}`);
      if (ancho === 390 && panel === 'expresiones') {
        for (const b of await pagina.$$('.construccion .cuerpo-construccion > .figuras button.encaja:not([hidden])')) await b.click();
        const anchos = await pagina.$$eval('.construccion .cuerpo-construccion > .figuras figure.propia.ajustado',
                                           (fs) => fs.map((f) => f.querySelector('svg').getBoundingClientRect().width <= f.clientWidth + 1));
        comprueba('at 390 pixels the construction\'s drawings, fitted, fit their frames', anchos.length > 0 && anchos.every((a) => a));
        for (const b of await pagina.$$('.construccion .cuerpo-construccion > .figuras button.encaja[aria-pressed=true]')) await b.click();
      }
      if (opciones.capturas) {
        fs.mkdirSync(opciones.capturas, {recursive: true});
        const seccion = await pagina.$(panel === 'expresiones' ? '.construccion' : '#automatas .pasos');
        await seccion.screenshot({path: path.join(opciones.capturas, `${captura}${sufijo}.png`)});
      }
    }
  }
  await pagina.setViewport({width: 1280, height: 900});
}

const servidor = await sirve(opciones.sitio);
const navegador = await arranca_navegador(temporal);
try {
  const pagina = await abre_pagina(navegador, `${servidor.direccion}/`, comprueba);
  await hasta(pagina, () => document.querySelector('.construye-boton'));

  // The gallery's expressions, every one of one expression, and random ones.
  const ejemplos = fs.readdirSync(opciones.ejemplos).sort();
  const expresiones = ejemplos.filter((f) => f.endsWith('.IN'))
    .map((f) => fs.readFileSync(path.join(opciones.ejemplos, f), 'utf8').trim())
    .filter((t) => t !== '' && !/\s/u.test(t));
  for (let i = 0; i < 30; i++) expresiones.push(expresion_al_azar());
  expresiones.push('(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)', 'a(b', '');
  await elige_panel(pagina, 'expresiones');
  for (const [i, e] of expresiones.entries()) await prueba_construccion(pagina, e, {descargas: i === 0});

  // 2^16 subset states: the text is shown by its first part, the drawings
  // are not made, the downloads are whole.
  {
    const expresion = '(a|b)*a' + '(a|b)'.repeat(15);
    const n = nativo('construye', ['expresion.IN', 'automata.DFA'], {'expresion.IN': Buffer.from(expresion)});
    const r = await construye_en_pagina(pagina, expresion);
    comprueba('2^16 subset states: the text shown is the start of construye\'s',
              r.construye.length > 100000 && n.texto.startsWith(r.construye));
    compara('2^16 subset states: no drawing but Thompson\'s', JSON.stringify([-1, -1, -1]), JSON.stringify(r.figuras.slice(1)));
    const bajado = await baja(pagina, '.baja-afd', temporal);
    comprueba('2^16 subset states: automata.DFA downloaded byte for byte', bajado.bytes.equals(n.ficheros['automata.DFA']));
    const m = nativo('minimizar', ['automata.DFA', 'minimo.DFA'], {'automata.DFA': n.ficheros['automata.DFA']});
    const bajado_minimo = await baja(pagina, '.baja-minimo', temporal);
    comprueba('2^16 subset states: minimo.DFA downloaded byte for byte', bajado_minimo.bytes.equals(m.ficheros['minimo.DFA']));
  }

  // Comparison and word test in Expresiones, on the gallery's pairs.
  const lado = (expresion) => ({nombre: 'expresion.IN', bytes: Buffer.from(expresion, 'utf8')});
  for (const [uno, otro] of [['(a|b)*abb', '(a|b)*ab'], ['a*', '(a*)*'], ['ab|ac', 'a(b|c)'], ['&', '&*'],
    ['(a|b)*abb', fs.readFileSync(path.join(opciones.ejemplos, 'termina_en_ab.DFA'), 'utf8')],
    [expresion_al_azar(), expresion_al_azar()], [expresion_al_azar(), expresion_al_azar()]]) {
    await construye_en_pagina(pagina, uno);
    await prueba_comparacion(pagina, '.construccion', lado(uno), otro, `compare ${JSON.stringify(uno)} with ${JSON.stringify(otro)}`);
  }
  await construye_en_pagina(pagina, '(a|b)*abb');
  for (const palabra of ['abb', 'abab', 'abc', '&', '']) {
    await prueba_palabra(pagina, '.construccion', lado('(a|b)*abb'), palabra, `(a|b)*abb with the word ${JSON.stringify(palabra)}`);
  }

  // Autómatas: the steps of the gallery's automata and of random ones.
  await elige_panel(pagina, 'automatas');
  const automatas = ejemplos.filter((f) => f.endsWith('.DFA'))
    .map((f) => [f, fs.readFileSync(path.join(opciones.ejemplos, f), 'utf8')]);
  for (let i = 0; i < 30; i++) {
    const texto = automata_al_azar();
    automatas.push([`random automaton ${JSON.stringify(texto)}`, texto]);
  }
  automatas.push(['a state that leaves', '3\n0\n0 0 2 a 1 b 2\n1 1 1 a 7\n2 1 1 a 2\n'],
                 ['a badly formed automaton', '2\n0\n0 0 1 a\n']);
  for (const [nombre, texto] of automatas) await prueba_pasos(pagina, texto, nombre);

  // A large automaton: its steps are offered, then shown as text alone,
  // by their first part.
  const cadena = [30000, 0, ...Array.from({length: 30000}, (_, i) => `${i} ${i === 29999 ? 1 : 0} 1 a ${Math.min(i + 1, 29999)}`)]
    .join('\n') + '\n';
  await minimiza_en_pagina(pagina, cadena);
  comprueba('a large automaton: its steps are offered', await pagina.$('#automatas .pasos button.pide-pasos') !== null);
  await pagina.$eval('#automatas .pasos', (s) => { delete s.dataset.estado; });
  await pagina.click('#automatas .pasos button.pide-pasos');
  await hasta(pagina, () => document.querySelector('#automatas .pasos').dataset.estado === 'hecho');
  const largos = nativo('minimizar', ['--pasos', 'automata.DFA', 'minimo.DFA'], {'automata.DFA': Buffer.from(cadena)});
  const vistos = await pagina.$eval('#automatas .pasos', (s) => ({
    principio: s.querySelector('.texto-pasos').textContent, paso: s.querySelector('.texto-paso').textContent,
    dibujo: s.querySelector('.dibujo-paso').textContent, svg: !!s.querySelector('.dibujo-paso svg'),
  }));
  comprueba('a large automaton: its steps shown by their first part',
            vistos.principio.length > 100000 && largos.texto.startsWith(vistos.principio));
  const primero = largos.texto.split(/(?=^Pasada \d+:)/mu)[0];
  comprueba('a large automaton: its first step, or its first part', vistos.paso.length > 0 &&
            (vistos.paso === primero || (primero.startsWith(vistos.paso) && vistos.principio === vistos.paso)));
  comprueba('a large automaton: its steps as text alone', !vistos.svg && vistos.dibujo.includes('demasiado grande'));

  // Comparison and word test in Autómatas.
  const termina = fs.readFileSync(path.join(opciones.ejemplos, 'termina_en_ab.DFA'), 'utf8');
  await minimiza_en_pagina(pagina, termina);
  const automata = {nombre: 'automata.DFA', bytes: Buffer.from(termina, 'utf8')};
  comprueba('before a word is tested, no steps of it are shown',
            await pagina.$eval('#automatas .prueba .pasador', (p) => getComputedStyle(p).display === 'none'));
  for (const otro of ['(a|b)*abb', '(a|b)*ab', automatas[automatas.length - 2][1], 'a(']) {
    await prueba_comparacion(pagina, '#automatas', automata, otro, `termina_en_ab.DFA against ${JSON.stringify(otro)}`);
  }
  for (const palabra of ['abab', 'aba', 'abc']) {
    await prueba_palabra(pagina, '#automatas', automata, palabra, `termina_en_ab.DFA with the word ${palabra}`);
  }

  // The pictures: a construction and a pass with a split, compared and tested.
  await elige_panel(pagina, 'expresiones');
  await construye_en_pagina(pagina, '(a|b)*abb');
  await prueba_comparacion(pagina, '.construccion', lado('(a|b)*abb'), '(a|b)*ab', 'the screenshot\'s comparison');
  await prueba_palabra(pagina, '.construccion', lado('(a|b)*abb'), 'abab', 'the screenshot\'s word');
  await pagina.focus('.construccion .prueba .pasador input[type=range]');
  await pagina.keyboard.press('Home');
  await pagina.keyboard.press('ArrowRight');
  await pagina.keyboard.press('ArrowRight');
  await elige_panel(pagina, 'automatas');
  await minimiza_en_pagina(pagina, termina);
  await pagina.focus('#automatas .texto-paso');
  await pagina.keyboard.press('ArrowRight');
  await hasta(pagina, asentadas, '#automatas .pasos');
  await prueba_anchura(pagina, [['expresiones', 'expresiones-construccion'], ['automatas', 'automatas-pasos']]);
} finally {
  await navegador.close();
  servidor.cierra();
  fs.rmSync(temporal, {recursive: true, force: true});
}
termina();
