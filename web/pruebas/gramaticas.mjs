// Browser tests of the grammar panel's steps, LL(1) table and word
// analysis: a headless Chromium on the built site (see navegador.mjs for
// the setting). On every grammar of the gallery and on random grammars,
// everything the panel shows is compared with the console programs run on
// the same bytes: the steps of gomix --pasos, stepped through with the
// keyboard, and the tables after each step against the step's own text
// and the report's sets; the prediction sets, the table, its conflicts and
// the verdict of gomix --tabla; the trace, the result and the exit status
// of gomix --analiza on words of the grammar and others; the derivation
// tree against dibuja --derivacion and the word.
//
//   node gramaticas.mjs --sitio DIR --programas DIR --ejemplos DIR [--capturas DIR]
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {abre_pagina, arranca_navegador, lee_opciones, pantalla, recuento, sin_nombre, sirve} from './comun.mjs';

const opciones = lee_opciones();
const temporal = fs.mkdtempSync(path.join(os.tmpdir(), 'gramaticas-'));
const {comprueba, compara, termina} = recuento();

// A console program on the grammar: {estado, texto, crudo}.
function nativo(programa, argumentos, bytes) {
  const carpeta = fs.mkdtempSync(path.join(temporal, 'corrida-'));
  fs.writeFileSync(path.join(carpeta, 'gramatica.GRA'), bytes);
  const r = spawnSync(path.join(opciones.programas, programa), [...argumentos, 'gramatica.GRA'],
                      {cwd: carpeta, stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 30});
  return {estado: r.status, texto: pantalla(r.stdout), crudo: r.stdout};
}

// --- Inputs.

function azar_de(semilla) {
  return (m) => {
    semilla = (semilla * 1103515245 + 12345) % 2147483648;
    return Math.floor(semilla / 65536) % m;
  };
}

// A random grammar over terminals a b c d and nonterminals S A B C: ε
// alternatives, left recursion, cycles and unreachable nonterminals come
// by chance, the seed fixes which.
function gramatica_al_azar(semilla) {
  const azar = azar_de(semilla);
  const terminales = 'abcd'.slice(0, 2 + azar(3));
  const no_terminales = 'SABC'.slice(0, 2 + azar(3));
  const simbolos = terminales + no_terminales;
  const reglas = [...no_terminales].map((x) => {
    const alternativas = Array.from({length: 1 + azar(3)}, () => {
      const largo = azar(4);
      return largo === 0 ? 'ε' : Array.from({length: largo}, () => simbolos[azar(simbolos.length)]).join(' ');
    });
    return `${x} -> ${alternativas.join(' | ')}`;
  });
  return [`${simbolos.length}`, [...terminales].join(' '), [...no_terminales].join(' '), ...reglas, ''].join('\n');
}

// Words of a grammar: a few derived at random (leftmost, bounded), a few
// of its terminals at random.
function palabras_de(texto, semilla) {
  const azar = azar_de(semilla);
  const lineas = texto.split('\n');
  const terminales = lineas[1].split(' ').filter((t) => t !== '');
  const reglas = new Map();
  for (const l of lineas.slice(3)) {
    const m = /^(.) -> (.*)$/u.exec(l);
    if (m) reglas.set(m[1], m[2].split(' | ').map((a) => (a.trim() === 'ε' ? [] : a.trim().split(/ +/u))));
  }
  const palabras = new Set();
  for (let intento = 0; intento < 30 && palabras.size < 3; intento++) {
    let forma = [lineas[2].split(' ')[0]];
    for (let pasos = 0; pasos < 40 && forma.some((s) => reglas.has(s)); pasos++) {
      const i = forma.findIndex((s) => reglas.has(s));
      const alternativas = reglas.get(forma[i]);
      forma.splice(i, 1, ...alternativas[azar(alternativas.length)]);
    }
    if (!forma.some((s) => reglas.has(s)) && forma.length <= 12) palabras.add(forma.join(''));
  }
  for (let k = 0; k < 2; k++) palabras.add(Array.from({length: azar(5)}, () => terminales[azar(terminales.length)]).join(''));
  return [...palabras];
}

// --- The page.

async function espera(pagina, condicion, ...argumentos) {
  await pagina.waitForFunction(condicion, {timeout: 120000}, ...argumentos);
}

// Runs a grammar in the panel (typed, or a gallery example by name) and
// waits for its result.
async function corre_gramatica(pagina, texto, ejemplo) {
  await pagina.evaluate((t, e) => {
    const panel = document.getElementById('gramaticas');
    panel.dataset.corrida = '';
    if (e) {
      [...panel.querySelectorAll('.ejemplos button')].find((b) => b.textContent === e).click();
      return;
    }
    const area = panel.querySelector('textarea');
    area.value = t;
    area.dispatchEvent(new Event('input', {bubbles: true}));
    panel.querySelector('.ejecuta').click();
  }, texto, ejemplo);
  await espera(pagina, () => document.getElementById('gramaticas').dataset.corrida === 'terminada');
}

// The table of a step as shown: per row [nt, nullable, FIRST, FOLLOW],
// each set {elementos, nuevos} or null while pending.
const lee_paso = (pagina) => pagina.evaluate(() => {
  const s = document.querySelector('.pasos-gramatica');
  const conjunto = (td) => (td.classList.contains('pendiente') ? null : {
    elementos: td.textContent.replace(/^\{ | ?\}$/gu, '').split(' ').filter((x) => x !== ''),
    nuevos: [...td.querySelectorAll('mark')].map((m) => m.textContent),
  });
  return {
    paso: Number(s.querySelector('.pasador').dataset.paso),
    rotulo: s.querySelector('.rotulo-paso').textContent,
    texto: s.querySelector('.texto-paso-gramatica').textContent,
    filas: [...s.querySelectorAll('.tabla-paso tbody tr')].map((tr) => ({
      nt: tr.cells[0].textContent, anulable: tr.cells[1].textContent === 'sí',
      anulable_nuevo: tr.cells[1].querySelector('mark') !== null,
      primeros: conjunto(tr.cells[2]), siguientes: conjunto(tr.cells[3]),
    })),
  };
});

// The report's sets: {nt: {anulable, primeros, siguientes}}.
function conjuntos_del_informe(texto) {
  const sets = {};
  for (const m of texto.matchAll(/^First\((.)\) = \{ (.*?) ?\}\t\tFollow\(.\) = \{ (.*?) ?\}$/gmu)) {
    const primeros = m[2] === '' ? [] : m[2].split(' ');
    const anulable = primeros.at(-1) === 'ε';
    if (anulable) primeros.pop();
    sets[m[1]] = {anulable, primeros, siguientes: m[3] === '' ? [] : m[3].split(' ')};
  }
  return sets;
}

const resta = (a, b) => a.filter((x) => !b.includes(x));
const lista = (c) => (c ? c.elementos.join(' ') : '—');

// Steps: stepped through with the keyboard, every step's text and table.
async function prueba_pasos(pagina, nombre, bytes) {
  const n = nativo('gomix', ['--pasos'], bytes);
  const informe = nativo('gomix', [], bytes);
  const partes = n.texto.split('\n\nPaso a paso:\n');
  compara(`${nombre}: the report before the steps`, informe.texto, partes[0]);
  await pagina.focus('.pasos-gramatica .pasador .siguiente');
  await pagina.keyboard.press('Home');
  const vistos = [];
  for (;;) {
    const paso = await lee_paso(pagina);
    vistos.push(paso);
    if (vistos.length > 2000 || paso.rotulo === `Paso ${vistos.length} de ${vistos.length}`) break;
    await pagina.keyboard.press('ArrowRight');
  }
  compara(`${nombre}: steps stepped by ArrowRight`, vistos.map((_, i) => i).join(' '), vistos.map((p) => p.paso).join(' '));
  const texto = 'Paso a paso:\n' + vistos.map((p) => (p.texto.startsWith('  ') ? '' : '\n') + p.texto).join('');
  compara(`${nombre}: the steps' texts are gomix --pasos'`, 'Paso a paso:\n' + partes[1], texto);
  compara(`${nombre}: all the steps' text`, 'Paso a paso:\n' + partes[1],
          await pagina.$eval('.texto-pasos-gramatica', (e) => e.textContent));
  // Each step's table: what is marked is what the step added; what its
  // text says is in its table.
  const finales = conjuntos_del_informe(informe.texto);
  let anterior = null;
  const malos = [];
  vistos.forEach((p, k) => {
    const fila = (x) => p.filas.find((f) => f.nt === x);
    p.filas.forEach((f, i) => {
      const a = anterior?.filas[i];
      if (f.anulable_nuevo !== (f.anulable && !(a?.anulable ?? false))) malos.push(`step ${k + 1} ${f.nt}: nullable marked`);
      for (const c of ['primeros', 'siguientes']) {
        const antes = a?.[c]?.elementos ?? [];
        if (f[c] === null) {
          if (a?.[c]) malos.push(`step ${k + 1} ${f.nt}: ${c} pending again`);
          continue;
        }
        if (resta(antes, f[c].elementos).length) malos.push(`step ${k + 1} ${f.nt}: ${c} lost elements`);
        if (resta(f[c].elementos, antes).join(' ') !== f[c].nuevos.join(' ')) {
          malos.push(`step ${k + 1} ${f.nt}: ${c} marked ${f[c].nuevos.join(' ')} of ${lista(f[c])} after ${antes.join(' ')}`);
        }
      }
    });
    for (const m of p.texto.matchAll(/^ {4}(.) es anulable por /gmu)) {
      if (!fila(m[1])?.anulable_nuevo) malos.push(`step ${k + 1}: ${m[1]} found nullable, not marked`);
    }
    const nuevos_anulables = p.filas.filter((f) => f.anulable_nuevo).length;
    if (nuevos_anulables !== [...p.texto.matchAll(/ es anulable por /gu)].length) malos.push(`step ${k + 1}: nullable count`);
    for (const m of p.texto.matchAll(/^ {4}First\((.)\) = \{ (.*?) ?\}/gmu)) {
      const f = fila(m[1]);
      const visto = f && f.primeros ? [...f.primeros.elementos, ...(f.anulable ? ['ε'] : [])].join(' ') : '—';
      if (visto !== m[2]) malos.push(`step ${k + 1}: First(${m[1]}) = { ${m[2]} } shown as ${visto}`);
    }
    for (const linea of p.texto.split('\n').filter((l) => /^ +Tras (la recogida|el turno):/u.test(l))) {
      for (const m of linea.matchAll(/Follow\((.)\) = \{ (.*?) ?\}/gu)) {
        if (lista(fila(m[1])?.siguientes) !== m[2]) malos.push(`step ${k + 1}: Follow(${m[1]}) = { ${m[2]} }`);
      }
    }
    anterior = p;
  });
  compara(`${nombre}: each step's table against its text and the step before`, '', malos.join('\n'));
  const ultimo = vistos.at(-1).filas.map((f) => `${f.nt} ${f.anulable} ${lista(f.primeros)} | ${lista(f.siguientes)}`);
  const esperado = Object.entries(finales).map(([x, c]) => `${x} ${c.anulable} ${c.primeros.join(' ')} | ${c.siguientes.join(' ')}`);
  // A declared repeat has no row of its own among the steps.
  compara(`${nombre}: the last step's table is the report's sets`, esperado.filter((l) => ultimo.includes(l)).join('\n') ,
          ultimo.join('\n'));
  comprueba(`${nombre}: every row of the last step is in the report`, ultimo.every((l) => esperado.includes(l)),
            `  ${ultimo.join('\n  ')}\n  against\n  ${esperado.join('\n  ')}`);
  return vistos.length;
}

// The LL(1) table: texts against gomix --tabla, cells against its
// prediction sets, marked cells against its conflicts.
async function prueba_ll1(pagina, nombre, bytes) {
  const n = nativo('gomix', ['--tabla'], bytes);
  const informe = nativo('gomix', [], bytes).texto;
  const visto = await pagina.evaluate(() => {
    const s = document.querySelector('.ll1');
    const tabla = s.querySelector('.tabla-ll1');
    const columnas = tabla ? [...tabla.tHead.rows[0].cells].slice(1).map((c) => c.textContent) : [];
    const celdas = [];
    const marcadas = [];
    for (const tr of tabla?.tBodies[0].rows ?? []) {
      [...tr.cells].slice(1).forEach((td, c) => {
        for (const a of td.querySelectorAll('.alternativa')) celdas.push(`M[${tr.cells[0].textContent}, ${columnas[c]}] ${a.textContent}`);
        if (td.classList.contains('conflicto')) {
          const llamada = td.querySelector('.llamada');
          const destino = document.getElementById(llamada.getAttribute('href').slice(1));
          marcadas.push(`M[${tr.cells[0].textContent}, ${columnas[c]}] ${llamada.textContent} ` +
                        destino.querySelector('.celda-conflicto').textContent.split(':')[0]);
        }
      });
    }
    const items = [...s.querySelectorAll('.conflictos-ll1 li')].map((li) =>
      `${li.querySelector('.celda-conflicto').textContent}\n  ${li.querySelector('.causa').textContent}\n`);
    return {celdas, marcadas, items, ninguno: s.querySelector('.conflictos-ll1 h4').textContent,
            predicciones: s.querySelector('.predicciones').textContent,
            tabla: s.querySelector('.texto-tabla-ll1').textContent, veredicto: s.querySelector('.veredicto-ll1').textContent};
  });
  const conflictos = visto.items.length ? 'Conflictos:\n' + visto.items.join('') : visto.ninguno + '\n';
  compara(`${nombre}: the table's texts are gomix --tabla's`, n.texto,
          `${informe}\n\n${visto.predicciones}\n${visto.tabla}\n${conflictos}\n${visto.veredicto}\n`);
  compara(`${nombre}: gomix --tabla's exit status`, '0', String(n.estado));
  // The cells from the prediction sets.
  const esperadas = [];
  for (const m of n.texto.matchAll(/^Predicción\(((.) -> .*)\) = \{ (.*?) ?\}$/gmu)) {
    for (const a of m[3].split(' ').filter((x) => x !== '')) esperadas.push([m[2], a, m[1]]);
  }
  compara(`${nombre}: the cells are the prediction sets'`,
          esperadas.map(([x, a, alt]) => `M[${x}, ${a}] ${alt}`).sort().join('\n'), [...visto.celdas].sort().join('\n'));
  const nombrados = [...n.texto.matchAll(/^(M\[.+?, .\]): /gmu)].map((m, i) => `${m[1]} ${i + 1} ${m[1]}`);
  compara(`${nombre}: the conflict cells marked, each with its conflict`, nombrados.join('\n'), visto.marcadas.join('\n'));
}

// The trace's rows and the tree's checks of the word shown.
const lee_palabra = (pagina) => pagina.evaluate(() => {
  const s = document.querySelector('.palabra-gramatica');
  const svg = s.querySelector('figure[data-estado=dibujado] svg');
  const nodos = svg ? [...svg.querySelectorAll('g.node')] : [];
  return {
    estado: s.querySelector('.estado-palabra').textContent,
    texto: s.querySelector('pre.texto-analiza').textContent,
    resultado: s.querySelector('.resultado-palabra').textContent,
    filas: [...s.querySelectorAll('.traza tbody tr')].filter((tr) => !tr.hidden)
        .map((tr) => [...tr.cells].slice(1).map((td) => td.textContent).join(' | ')),
    actual: s.querySelector('.traza tr[aria-current] td')?.textContent ?? '',
    figuras: [...s.querySelectorAll('figure.dibujo')].map((f) => f.dataset.estado).join(' '),
    nodos: nodos.length,
    // The leaves from the root down, each node's children from left to
    // right as the tree draws them.
    hojas: (() => {
      const por_nombre = new Map(nodos.map((g) => {
        const caja = g.getBBox();
        return [g.querySelector('title').textContent, {x: caja.x + caja.width / 2, t: g.querySelector('text').textContent,
                                                       hijos: []}];
      }));
      for (const e of svg ? svg.querySelectorAll('g.edge > title') : []) {
        const [de, a] = e.textContent.split('->');
        por_nombre.get(de)?.hijos.push(por_nombre.get(a));
      }
      const hojas = [];
      const recorre = (n) => {
        if (n.hijos.length === 0) hojas.push(n.t);
        [...n.hijos].sort((a, b) => a.x - b.x).forEach(recorre);
      };
      if (por_nombre.has('0')) recorre(por_nombre.get('0'));
      return hojas.join('');
    })(),
    resaltado: nodos.filter((g) => g.classList.contains('actual')).map((g) => g.querySelector('text').textContent).join(''),
    tenues: nodos.filter((g) => g.classList.contains('futuro')).length,
  };
});

async function analiza(pagina, palabra) {
  await pagina.evaluate(() => {
    const area = document.getElementById('palabra-gramatica');
    area.value = '';
    delete document.querySelector('.palabra-gramatica').dataset.estado;
  });
  await pagina.type('#palabra-gramatica', palabra);
  await pagina.keyboard.press('Enter');
  await espera(pagina, () => {
    const s = document.querySelector('.palabra-gramatica');
    return s.dataset.estado === 'hecho' && (s.dataset.resultado !== '0' || s.dataset.dibujo === 'hecho');
  });
}

async function prueba_palabra(pagina, nombre, bytes, palabra) {
  const n = nativo('gomix', ['--analiza', palabra], bytes);
  await analiza(pagina, palabra);
  const r = await lee_palabra(pagina);
  const caso = `${nombre}, word «${palabra}»`;
  compara(`${caso}: text`, n.texto, r.texto);
  compara(`${caso}: exit status`, String(n.estado), /^Estado de salida: (\d+)/u.exec(r.estado)?.[1] ?? r.estado);
  // The trace read from the console text by its columns.
  const lineas = n.texto.split('\n');
  const cabecera = lineas.findIndex((l) => l.startsWith('Traza ('));
  const traza = [];
  let i = cabecera + 2;
  for (; cabecera >= 0 && lineas[i] !== ''; i++) {
    const [pila, entrada, ...accion] = lineas[i].trim().split(/ +/u);
    traza.push(`${pila} | ${entrada} | ${accion.join(' ')}`);
  }
  compara(`${caso}: the trace, at its last step`, traza.join('\n'), r.filas.join('\n'));
  compara(`${caso}: the text after the trace`, cabecera >= 0 ? lineas.slice(i + 1).join('\n') : n.texto, r.resultado);
  if (n.estado !== 0) {
    compara(`${caso}: no tree`, '', r.figuras);
    return;
  }
  // The tree: dibuja's nodes, one per symbol of each expansion and the
  // root; its leaves read the word.
  const carpeta = fs.mkdtempSync(path.join(temporal, 'arbol-'));
  fs.writeFileSync(path.join(carpeta, 'gramatica.GRA'), bytes);
  const d = spawnSync(path.join(opciones.programas, 'dibuja'), ['--derivacion', palabra, 'gramatica.GRA'],
                      {cwd: carpeta, stdio: ['ignore', 'pipe', 'pipe']}).stdout.toString('utf8');
  const nodos_dot = d.split('\n').filter((l) => /^ +\d+ \[/u.test(l)).length;
  const expandidos = traza.map((t) => /expandir . -> (.*)$/u.exec(t)?.[1]).filter((a) => a !== undefined);
  const nodos = 1 + expandidos.reduce((s, a) => s + a.split(' ').length, 0);
  compara(`${caso}: the tree's nodes`, `${nodos} ${nodos} dibujado`, `${nodos_dot} ${r.nodos} ${r.figuras}`);
  compara(`${caso}: the tree's leaves read the word`, palabra.replace(/[ ε]/gu, ''), r.hojas.replace(/ε/gu, ''));
  compara(`${caso}: the tree whole at the last step`, '0 ', `${r.tenues} ${r.resaltado}`);
  if (traza.length < 2) return;
  // Stepping with the keyboard from the trace: Home, then the arrows.
  await pagina.focus('.palabra-gramatica .marco-traza');
  await pagina.keyboard.press('Home');
  const primero = await lee_palabra(pagina);
  compara(`${caso}: Home shows the first step, its nonterminal marked in the tree`,
          `1 ${traza[0]} ${traza[0][0]}`, `${primero.filas.length} ${primero.filas.join('')} ${primero.resaltado}`);
  comprueba(`${caso}: the tree's nodes not made yet are faint`, primero.tenues === nodos - 1, `  ${primero.tenues}`);
  await pagina.keyboard.press('ArrowDown');
  await pagina.keyboard.press('ArrowRight');
  const tercero = await lee_palabra(pagina);
  compara(`${caso}: two steps on`, `${Math.min(3, traza.length)} ${Math.min(3, traza.length)}`,
          `${tercero.filas.length} ${tercero.actual}`);
  const k = Math.min(3, traza.length) - 1;
  if (traza[k].includes('expandir')) compara(`${caso}: the nonterminal expanded, marked`, traza[k][0], tercero.resaltado);
  await pagina.keyboard.press('End');
  compara(`${caso}: End shows the whole trace`, String(traza.length), String((await lee_palabra(pagina)).filas.length));
}

// No page wider than the screen; the screenshots of the sections.
async function prueba_anchos(pagina, capturas) {
  for (const [ancho, sufijo] of [[1280, ''], [390, '-movil']]) {
    await pagina.setViewport({width: ancho, height: 1400});
    for (const [ejemplo, palabra, paso, seccion, nombre] of capturas) {
      await corre_gramatica(pagina, '', ejemplo);
      if (palabra !== null) await analiza(pagina, palabra);
      if (paso !== null) {
        await pagina.focus(palabra === null ? '.pasos-gramatica .pasador .siguiente' : '.palabra-gramatica .marco-traza');
        await pagina.keyboard.press('Home');
        for (let k = 0; k < paso; k++) await pagina.keyboard.press('ArrowRight');
      }
      await espera(pagina, () => document.querySelector('.palabra-gramatica').dataset.dibujo !== 'en-curso');
      const medido = await pagina.evaluate(() => document.documentElement.scrollWidth);
      comprueba(`${ejemplo} at ${ancho} pixels fits the screen`, medido <= ancho, `  ${medido} pixels wide`);
      if (opciones.capturas) {
        fs.mkdirSync(opciones.capturas, {recursive: true});
        const elemento = await pagina.$(seccion);
        await elemento.screenshot({path: path.join(opciones.capturas, `${nombre}${sufijo}.png`)});
      }
    }
  }
  await pagina.setViewport({width: 1280, height: 900});
}

const servidor = await sirve(opciones.sitio);
const navegador = await arranca_navegador(temporal);
try {
  const pagina = await abre_pagina(navegador, `${servidor.direccion}/#gramaticas`, comprueba);
  await espera(pagina, () => document.querySelectorAll('#gramaticas .ejemplos button').length > 0);
  const entradas = fs.readdirSync(opciones.ejemplos).filter((n) => n.toUpperCase().endsWith('.GRA')).sort()
      .map((n) => ({nombre: `example ${n}`, ejemplo: n, bytes: fs.readFileSync(path.join(opciones.ejemplos, n))}));
  for (let semilla = 1; semilla <= 12; semilla++) {
    const texto = gramatica_al_azar(semilla);
    entradas.push({nombre: `random grammar ${semilla}`, texto, bytes: Buffer.from(texto)});
  }
  // A nonterminal never reached, and a cycle of inheritances.
  const ciclo = '6\na b\nS A B C\nS -> A a | b B\nA -> B | ε\nB -> A b | a | S\nC -> a C | ε\n';
  entradas.push({nombre: 'a cycle and an unreachable nonterminal', texto: ciclo, bytes: Buffer.from(ciclo)});
  const palabra_del_ejemplo = fs.readFileSync(path.join(opciones.ejemplos, 'gramatica.palabra'), 'utf8').trim();
  for (const e of entradas) {
    await corre_gramatica(pagina, e.texto, e.ejemplo);
    await prueba_pasos(pagina, e.nombre, e.bytes);
    await prueba_ll1(pagina, e.nombre, e.bytes);
    const texto = e.bytes.toString('utf8').replace(/\r/g, '').replace(/\u00ee/g, 'ε');
    const palabras = [...palabras_de(texto, e.nombre.length), ...(e.ejemplo === 'gramatica.GRA'
      ? [palabra_del_ejemplo, 'i+*i', 'i + x', '( i ) * i'] : [])];
    for (const w of palabras) await prueba_palabra(pagina, e.nombre, e.bytes, w);
  }
  // A word too long to trace in the page: parsed without the trace.
  await corre_gramatica(pagina, '', 'gramatica.GRA');
  const larga = Array(300).fill('i').join('+');
  await analiza(pagina, larga);
  const r = await lee_palabra(pagina);
  const n = nativo('gomix', ['--sin-traza', '--analiza', larga], fs.readFileSync(path.join(opciones.ejemplos, 'gramatica.GRA')));
  compara('a long word: parsed without its trace', `${n.texto} 0 `, `${r.texto} ${r.filas.length} ${r.figuras}`);
  compara('a long word: said', 'La palabra tiene 599 símbolos: la página la analiza sin traza ni árbol a partir de 500 ' +
          '(en la consola, gomix --analiza da la traza de cualquiera).',
          await pagina.$eval('.nota-palabra', (p) => (p.hidden ? '' : p.textContent)));
  // A grammar gomix refuses: its report alone.
  await corre_gramatica(pagina, '2\na\nS\nS -> a |\n');
  compara('a wrong grammar: no steps, table or word', 'true true true', await pagina.evaluate(() =>
    ['.pasos-gramatica', '.ll1', '.palabra-gramatica'].map((s) => document.querySelector(s).hidden).join(' ')));
  // A large grammar: what is too large for the page is said, and the page
  // keeps its width.
  const terminales = [...'0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ'];
  const no_terminales = [...'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀'];
  const azar = azar_de(7);
  const simbolo = () => (azar(2) ? terminales[azar(terminales.length)] : no_terminales[azar(no_terminales.length)]);
  const grande = [`${terminales.length + no_terminales.length}`, terminales.join(' '), no_terminales.join(' '),
    ...no_terminales.map((x) => `${x} -> ${Array.from({length: 4}, () => Array.from({length: azar(5)}, simbolo).join(' ') || 'ε').join(' | ')}`), ''].join('\n');
  await corre_gramatica(pagina, grande);
  const notas = await pagina.evaluate(() => [...document.querySelectorAll('.nota-pasos-gramatica, .nota-ll1')]
      .filter((p) => !p.hidden).map((p) => p.textContent).join('\n'));
  const n_grande = nativo('gomix', ['--pasos'], Buffer.from(grande));
  const pasos_grande = n_grande.texto.split('\n\nPaso a paso:\n')[1];
  compara('a large grammar: its steps', 'Paso a paso:\n' + pasos_grande,
          await pagina.$eval('.texto-pasos-gramatica', (e) => e.textContent));
  const pasos_vistos = await pagina.$eval('.pasos-gramatica .rotulo-paso', (e) => e.textContent.split(' de ')[1]);
  compara('a large grammar: the steps by their texts, the table by its text',
          `Son ${pasos_vistos} pasos de ${no_terminales.length} no terminales: la página da el texto de cada paso, sin la ` +
          `tabla.\nLa tabla tiene ${(no_terminales.length * (terminales.length + 1)).toLocaleString('es')} casillas, más ` +
          'de las que la página dibuja: la da su texto, abajo.', notas);
  compara('a large grammar: no table of the step', 'true', String(await pagina.$eval('.tabla-paso', (t) => t.hidden)));
  compara('a large grammar: the page keeps its width', '1280',
          String(await pagina.evaluate(() => document.documentElement.scrollWidth)));
  // Every control of the panel's new sections has a name.
  compara('every control is labelled', '', await sin_nombre(pagina, '.vista-gramatica button, .vista-gramatica input'));
  // The slider moves the steps by itself.
  await pagina.focus('.pasos-gramatica input[type=range]');
  await pagina.keyboard.press('Home');
  await pagina.keyboard.press('ArrowRight');
  compara('the slider steps', '1', String((await lee_paso(pagina)).paso));
  await prueba_anchos(pagina, [
    ['gramatica.GRA', null, 13, '.pasos-gramatica', 'gramaticas-pasos'],
    ['si_entonces.GRA', null, null, '.ll1', 'gramaticas-ll1'],
    ['gramatica.GRA', palabra_del_ejemplo, 14, '.palabra-gramatica', 'gramaticas-palabra'],
  ]);
} finally {
  await navegador.close();
  servidor.cierra();
  fs.rmSync(temporal, {recursive: true, force: true});
}
termina();
