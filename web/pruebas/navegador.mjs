// Browser tests of the page: a real headless Chromium, driven by
// puppeteer-core, on the built site served from 127.0.0.1 by a small
// server of this script. Every run shown by the page is compared with the
// console program run on the same bytes: the text shown must be the
// program's standard output decoded from code page 437 (by iconv, which
// knows nothing of the page), the status shown its exit status, and a
// downloaded minimo.DFA the very bytes of the program's output file.
//
//   node navegador.mjs --sitio DIR --programas DIR --ejemplos DIR [--capturas DIR]
//
// --programas holds the console programs; --capturas receives a screenshot
// of each panel. Chromium is the one named by $CHROMIUM, or the first of
// chromium, chromium-browser, google-chrome found on PATH. $ESPERA_PAGINA
// sets how many milliseconds a run of the page may take before the test
// gives up on it (120000 unless told).
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {aleatorio, arranca_navegador, baja, lee_opciones, pantalla, recuento, sin_nombre, sirve} from './comun.mjs';

const opciones = lee_opciones();
const temporal = fs.mkdtempSync(path.join(os.tmpdir(), 'pagina-'));
const {comprueba, compara, termina} = recuento();

function esta_en_utf8(bytes) {
  try {
    new TextDecoder('utf-8', {fatal: true}).decode(bytes);
    return true;
  } catch {
    return false;
  }
}

// The console program on the same file: {estado, texto, fichero}.
function nativo(programa, entrada, bytes, salida) {
  const carpeta = fs.mkdtempSync(path.join(temporal, 'corrida-'));
  fs.writeFileSync(path.join(carpeta, entrada), bytes);
  const argumentos = salida ? [entrada, salida] : [entrada];
  const r = spawnSync(path.join(opciones.programas, programa), argumentos,
                      {cwd: carpeta, stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 30});
  const destino = salida && path.join(carpeta, salida);
  const fichero = destino && fs.existsSync(destino) ? fs.readFileSync(destino) : null;
  return {estado: r.status, texto: pantalla(r.stdout), fichero, bytes: r.stdout.length};
}

const paneles = {
  expresiones: {programa: 'tulvo', entrada: 'expresiones.IN'},
  automatas: {programa: 'minimizar', entrada: 'automata.DFA', salida: 'minimo.DFA'},
  gramaticas: {programa: 'gomix', entrada: 'gramatica.GRA'},
};

async function elige_panel(pagina, panel) {
  await pagina.click(`#pestana-${panel}`);
}

// Waits for the panel's run to end, and its drawings to be laid out or
// offered, and gives what the page shows.
async function resultado(pagina, panel) {
  try {
    await pagina.waitForFunction((p) => {
      const s = document.getElementById(p);
      return s.dataset.corrida === 'fallida' || (s.dataset.corrida === 'terminada' && s.dataset.dibujos === 'hechos');
    }, {timeout: Number(process.env.ESPERA_PAGINA ?? 120000)}, panel);
  } catch (e) {
    const estado = await pagina.evaluate((p) => {
      const s = document.getElementById(p);
      return JSON.stringify({...s.dataset, estado: s.querySelector('.estado').textContent,
                             figuras: [...s.querySelectorAll('figure')].map((f) => f.dataset.estado)});
    }, panel);
    throw new Error(`${e.message}: panel ${panel} ${estado}`);
  }
  return pagina.evaluate((p) => {
    const s = document.getElementById(p);
    const svgs = [...s.querySelectorAll('.dibujos svg')];
    return {
      figuras: [...s.querySelectorAll('.dibujos figure.dibujo')].map((f) => f.dataset.estado),
      corrida: s.dataset.corrida,
      estado: Number(s.dataset.estado),
      texto: s.querySelector('.consola').textContent,
      estado_visible: s.querySelector('.estado').textContent,
      // Drawn states and tree nodes have numbers as their names; a class of
      // states is a cluster named cluster_q<number>.
      dibujos: svgs.map((svg) => {
        const nombres = (clase) => [...svg.querySelectorAll(`g.${clase} > title`)].map((t) => t.textContent);
        // Labels drawn wider than their node or cluster, by the title.
        const anchos = [...svg.querySelectorAll('g.node, g.cluster')].filter((g) => {
          const forma = g.querySelector('polygon, ellipse, path')?.getBBox();
          return forma && [...g.querySelectorAll('text')].some((t) => t.getBBox().width > forma.width);
        });
        return {numeros: nombres('node').filter((n) => /^\d+$/.test(n)).map(Number),
                grupos: nombres('cluster').length,
                clases: nombres('cluster').filter((n) => /^cluster_q\d+$/.test(n)).length,
                anchos: anchos.map((g) => g.querySelector('title')?.textContent)};
      }),
      aviso: s.querySelector('.dibujos .aviso')?.textContent ?? '',
      avisos: [...s.querySelectorAll('.dibujos .aviso')].map((a) => a.textContent),
      salida: s.querySelector('.salida') ? !s.querySelector('.salida').hidden : null,
      marcas: [...s.querySelectorAll('.marcas code')].map((c) => {
        const marca = c.querySelector('mark');
        let antes = -1;  // characters before the mark
        if (marca) {
          antes = 0;
          for (let n = marca.previousSibling; n; n = n.previousSibling) antes += n.textContent.length;
        }
        return `${marca?.className === 'fin' ? c.textContent.slice(0, -1) : c.textContent} ${antes + 1}`;
      }),
      tabla: [...s.querySelectorAll('.conjuntos tbody tr')].map(
          (tr) => [...tr.cells].map((td) => td.textContent).join(' | ')),
    };
  }, panel);
}

async function empieza(pagina, panel) {
  await pagina.evaluate((p) => { document.getElementById(p).dataset.corrida = ''; }, panel);
}

// Types text into the panel (as a paste would) and runs it.
async function corre_texto(pagina, panel, texto) {
  await elige_panel(pagina, panel);
  await empieza(pagina, panel);
  await pagina.evaluate((p, t) => {
    const area = document.querySelector(`#${p} textarea`);
    area.value = t;
    area.dispatchEvent(new Event('input', {bubbles: true}));
    document.querySelector(`#${p} .ejecuta`).click();
  }, panel, texto);
  return resultado(pagina, panel);
}

// Opens a file through the panel's file control, which runs it.
async function corre_fichero(pagina, panel, nombre, bytes) {
  await elige_panel(pagina, panel);
  await empieza(pagina, panel);
  const ruta = path.join(temporal, nombre);
  fs.writeFileSync(ruta, bytes);
  const control = await pagina.$(`#${panel} input[type=file]`);
  await control.uploadFile(ruta);
  return resultado(pagina, panel);
}

async function corre_ejemplo(pagina, panel, nombre) {
  await elige_panel(pagina, panel);
  await empieza(pagina, panel);
  // The gallery's buttons come with the page's index of examples, which
  // may still be on its way on a slow machine.
  await pagina.waitForFunction((p, n) => [...document.querySelectorAll(`#${p} .ejemplos button`)].some(
      (b) => b.textContent === n), {timeout: 60000}, panel, nombre);
  const botones = await pagina.$$(`#${panel} .ejemplos button`);
  for (const b of botones) {
    if ((await b.evaluate((e) => e.textContent)) === nombre) await b.click();
  }
  return resultado(pagina, panel);
}

// Clicks the download button in the chosen encoding; the downloaded bytes
// (empty when nothing came), with the downloaded file's name.
async function descarga(pagina, codificacion) {
  if (await pagina.$eval('#automatas .descarga-boton', (b) => b.disabled)) return {nombre: '', bytes: Buffer.alloc(0)};
  await pagina.click(`#automatas input[value=${codificacion}]`);
  return baja(pagina, '#automatas .descarga-boton', temporal, 30000);
}

const primer_numero = (bytes) => Number(/^\s*(\d+)/.exec(bytes.toString('latin1'))?.[1] ?? NaN);

// The pictures the page should show for what the console program gave:
// per picture, the nodes with numbers as names and the clusters.
// The drawings the page lays out at once: at most this many nodes and
// edges together (an automaton's states and transitions, a tree's nodes
// and branches), from inputs of at most 256 KiB.
const limites_dibujo = {automatas: 200, expresiones: 4000};
const maximo_para_dibujar = 256 * 1024;

// The size of a drawing by the console dibuja: its nodes and its edges,
// each a statement of a line, the start point and its arrow aside.
function tamano_del_dibujo(argumentos, nombre, bytes) {
  const carpeta = fs.mkdtempSync(path.join(temporal, 'dibujo-'));
  fs.writeFileSync(path.join(carpeta, nombre), bytes);
  const r = spawnSync(path.join(opciones.programas, 'dibuja'), [...argumentos, nombre],
                      {cwd: carpeta, stdio: ['ignore', 'pipe', 'pipe'], maxBuffer: 1 << 30});
  const sentencias = r.stdout.toString('utf8').split('\n').map((l) => l.trim())
      .filter((l) => l.endsWith(';') && !l.startsWith('inicio '));
  const aristas = sentencias.filter((l) => l.includes(' -> ')).length;
  const nodos = sentencias.filter((l) => !l.includes(' -> ') && !/^(node|graph|edge|subgraph)\b/.test(l) &&
                                        !l.split('[')[0].includes('=')).length;
  return nodos + aristas;
}

// The pictures the page should show for what the console program gave:
// per figure, whether it is laid out at once or offered, and for the ones
// laid out, the nodes with numbers as names and the clusters.
function dibujos_esperados(panel, bytes, n) {
  const forma = (estado, tamano, esperado) => (tamano <= limites_dibujo[panel] ? {estado: 'dibujado', ...esperado}
                                                                                : {estado: 'aplazado'});
  if (panel === 'automatas') {
    if (n.estado !== 0 || bytes.length > maximo_para_dibujar) return [];
    const [estados, minimos] = [primer_numero(bytes), primer_numero(n.fichero)];
    // A target beyond the last state is drawn as a node of its own number.
    return [forma('dibujado', tamano_del_dibujo(['--clases'], 'automata.DFA', bytes),
                  {nodos: estados, clases: minimos, limite: estados}),
            forma('dibujado', tamano_del_dibujo([], 'minimo.DFA', n.fichero), {nodos: minimos, clases: 0, grupos: 0})];
  }
  if (panel !== 'expresiones') return [];
  const bloques = n.texto.split('---------------------------------\nPulsa una tecla para continuar...\n');
  bloques.pop();
  if (bloques.length === 0 || bytes.length > maximo_para_dibujar) return [];
  const nodos = bloques.map((b) => {
    const lineas = b.split('\n').slice(4);
    return lineas[0].startsWith('\tError') ? 1 : lineas.filter((l) => l !== '').length;
  });
  return [forma('dibujado', tamano_del_dibujo(['--arbol'], 'expresiones.IN', bytes),
                {nodos: nodos.reduce((a, b) => a + b, 0), grupos: bloques.length})];
}

function compara_dibujos(nombre, esperados, r) {
  compara(`${nombre}: figures laid out or offered`, esperados.map((e) => e.estado).join(' '), r.figuras.join(' '));
  esperados = esperados.filter((e) => e.estado === 'dibujado');
  const obtenidos = r.dibujos.map((d, i) => ({
    ...d, nodos: d.numeros.filter((n) => n < (esperados[i]?.limite ?? Infinity)).length, limite: esperados[i]?.limite,
  }));
  const resumen = (ds, claves) => ds.map((d, i) => claves[i].map((k) => `${k}=${d[k]}`).join(' ')).join('; ');
  const claves = esperados.map((e) => Object.keys(e).filter((k) => k !== 'estado'));
  compara(`${nombre}: pictures`, resumen(esperados, claves), resumen(obtenidos, claves));
  compara(`${nombre}: labels wider than their shapes`, '', obtenidos.flatMap((d) => d.anchos).join(' '));
}

// The page against the console program on one input.
async function contrasta(pagina, nombre, panel, bytes, r) {
  const {programa, entrada, salida} = paneles[panel];
  const n = nativo(programa, entrada, bytes, salida);
  comprueba(`${nombre}: the run ended`, r.corrida === 'terminada', `  ${r.estado_visible}`);
  compara(`${nombre}: text`, n.texto, r.texto);
  compara(`${nombre}: status`, String(n.estado), String(r.estado));
  compara_dibujos(nombre, dibujos_esperados(panel, bytes, n), r);
  if (panel === 'automatas') {
    compara(`${nombre}: the result and its download shown`, String(n.fichero !== null), String(r.salida));
  }
  if (panel === 'automatas' && n.fichero) {
    // minimizar writes UTF-8 for an input it read as UTF-8: that form must
    // be its file, the other one its conversion by iconv.
    const utf8 = /[^\x00-\x7f]/.test(n.fichero.toString('latin1')) && esta_en_utf8(n.fichero);
    const otra = execFileSync('iconv', utf8 ? ['-f', 'UTF-8', '-t', 'CP437'] : ['-f', 'CP437', '-t', 'UTF-8'],
                              {input: n.fichero});
    const formas = {utf8: utf8 ? n.fichero : otra, cp437: utf8 ? otra : n.fichero};  // the default last
    compara(`${nombre}: the form chosen first is minimizar's`, utf8 ? 'utf8' : 'cp437',
            await pagina.$eval('#automatas input[name=codificacion]:checked', (e) => e.value));
    for (const [codificacion, esperado] of Object.entries(formas)) {
      const bajado = await descarga(pagina, codificacion);
      compara(`${nombre}: the download's name in ${codificacion}`, 'minimo.DFA', bajado.nombre);
      compara(`${nombre}: minimo.DFA downloaded in ${codificacion}`, esperado, bajado.bytes);
    }
  }
  return n;
}

const casos = JSON.parse(fs.readFileSync(new URL('./casos.json', import.meta.url)));

async function prueba_ejemplos(pagina) {
  for (const nombre of fs.readdirSync(opciones.ejemplos).sort()) {
    const panel = Object.keys(paneles).find((p) => nombre.toUpperCase().endsWith(
        {expresiones: '.IN', automatas: '.DFA', gramaticas: '.GRA'}[p]));
    if (!panel) continue;
    const bytes = fs.readFileSync(path.join(opciones.ejemplos, nombre));
    const r = await corre_ejemplo(pagina, panel, nombre);
    await contrasta(pagina, `example ${nombre}`, panel, bytes, r);
    const tabla = casos.tabla_del_ejemplo[nombre];
    if (tabla) compara(`example ${nombre}: table`, tabla.join('\n'), r.tabla.join('\n'));
  }
}

async function prueba_casos(pagina) {
  for (const c of casos.entradas) {
    const bytes = Buffer.from(c.texto, c.bytes ? 'latin1' : 'utf8');
    const r = c.bytes ? await corre_fichero(pagina, c.panel, paneles[c.panel].entrada, bytes)
                      : await corre_texto(pagina, c.panel, c.texto);
    await contrasta(pagina, `${c.panel} ${c.nombre}`, c.panel, bytes, r);
    if (c.marcas) compara(`${c.panel} ${c.nombre}: marks`, c.marcas.join('\n'), r.marcas.join('\n'));
    if (c.tabla) compara(`${c.panel} ${c.nombre}: table`, c.tabla.join('\n'), r.tabla.join('\n'));
  }
}

// Command lines the panels never give, run through the page's worker.
async function prueba_ordenes(pagina) {
  for (const c of casos.ordenes) {
    const r = await pagina.evaluate((o) => nucleo.pide({tarea: 'corre', programa: o.programa,
                                                        argumentos: o.argumentos, entrada: '',
                                                        bytes: new Uint8Array(), salida: ''}), c);
    const n = spawnSync(path.join(opciones.programas, c.programa), c.argumentos,
                        {cwd: temporal, stdio: ['ignore', 'pipe', 'pipe']});
    compara(`${c.programa} ${c.argumentos.join(' ')}: text`, pantalla(n.stdout), r.texto);
    compara(`${c.programa} ${c.argumentos.join(' ')}: status`, String(n.status), String(r.estado));
  }
}

// A cycle of n states on one symbol, each state k accepting when k is a
// multiple of `cada`: as many classes as `cada` when it divides n.
const ciclo = (n, cada = n) => [`${n} 0`, ...Array.from({length: n}, (_, k) => `${k} ${k % cada === 0 ? 1 : 0} 1 a ${(k + 1) % n}`)].join('\n');

// Above the drawing limits the page still shows the text, and offers each
// drawing too large instead of laying it out: an automaton's states and
// transitions together at most 200, a tree's nodes and branches 4,000.
async function prueba_limites(pagina) {
  const palabras = (n) => Array(n).fill('a'.repeat(20)).join(' ');  // 39 nodes and 38 branches each
  const entradas = [
    ['automatas', '100 states and 100 transitions', ciclo(100), 'dibujado dibujado', []],
    ['automatas', '101 states and 101 transitions', ciclo(101), 'aplazado aplazado',
     Array(2).fill('Sin dibujar: 101 estados y 101 transiciones. La página dibuja sola hasta 200 entre estados y ' +
                   'transiciones.')],
    ['expresiones', '3,927 nodes and branches', palabras(51), 'dibujado', []],
    ['expresiones', '4,004 nodes and branches', palabras(52), 'aplazado',
     ['Sin dibujar: 2028 nodos y 1976 ramas. La página dibuja sola hasta 4000 entre nodos y ramas.']],
  ];
  for (const [panel, nombre, texto, figuras, avisos] of entradas) {
    const r = await corre_texto(pagina, panel, texto);
    await contrasta(pagina, `limit ${nombre}`, panel, Buffer.from(texto), r);
    compara(`limit ${nombre}: figures`, figuras, r.figuras.join(' '));
    compara(`limit ${nombre}: notices`, avisos.join('\n'), r.avisos.join('\n'));
  }
}

// The figures of a panel's drawings, as "state: notice" each.
const figuras_de = (pagina, panel) => pagina.$$eval(`#${panel} figure.dibujo`, (fs) => fs.map((f) => {
  const aviso = f.querySelector('.aviso')?.textContent;
  return aviso ? `${f.dataset.estado}: ${aviso}` : f.dataset.estado;
}).join('\n'));

// A drawing never holds the text back: on a random 200-state automaton
// and a 200-state cycle of 4 classes, whose drawings Graphviz may take
// minutes over, the text is shown and the large drawings offered. One laid
// out anyway (of a 1,000-state automaton, which takes Graphviz far longer
// than this test) can be stopped on its own, and while it is laid out the
// other panels run.
async function prueba_dibujos_grandes(pagina) {
  for (const [nombre, texto, figuras] of [['random 200 states', aleatorio(200), 'aplazado aplazado'],
    ['cycle of 200 states, 4 classes', ciclo(200, 4), 'aplazado dibujado'],
    ['random 1,000 states', aleatorio(1000), 'aplazado aplazado']]) {
    const r = await corre_texto(pagina, 'automatas', texto);
    await contrasta(pagina, nombre, 'automatas', Buffer.from(texto), r);
    compara(`${nombre}: figures`, figuras, r.figuras.join(' '));
  }
  // Laid out anyway, with no time budget; stopped by its own button.
  const dibujando = await pagina.evaluate(() => {
    document.querySelector('#automatas figure.dibujo .dibuja-igual').click();
    return document.querySelector('#automatas figure.dibujo').dataset.estado;
  });
  compara('drawing anyway: laid out', 'dibujando', dibujando);
  const texto = '2\na\nS\nS->a\n';
  const otra = await corre_texto(pagina, 'gramaticas', texto);
  await contrasta(pagina, 'a run while a drawing is laid out', 'gramaticas', Buffer.from(texto), otra);
  await elige_panel(pagina, 'automatas');
  compara('drawing anyway: still laid out after the other run', 'dibujando',
          await pagina.$eval('#automatas figure.dibujo', (f) => f.dataset.estado));
  await pagina.click('#automatas figure.dibujo .detiene');
  compara('drawing anyway, stopped', 'aplazado: Dibujo detenido.\naplazado: Sin dibujar: 989 estados y 1975 ' +
          'transiciones. La página dibuja sola hasta 200 entre estados y transiciones.', await figuras_de(pagina, 'automatas'));
  compara('drawing anyway, stopped: the text stays', 'terminada 0',
          await pagina.$eval('#automatas', (p) => `${p.dataset.corrida} ${p.dataset.estado}`));
}

// A layout that takes longer than its time budget gives its place to a
// notice; drawn anyway, it is laid out in full.
async function prueba_plazo(pagina) {
  await pagina.evaluate(() => { ajustes_dibujo.plazo = 0; });  // the page's own settings
  const r = await corre_ejemplo(pagina, 'automatas', 'automata.DFA');
  await pagina.evaluate(() => { ajustes_dibujo.plazo = 5000; });
  compara('over the time budget: offered', 'aplazado aplazado', r.figuras.join(' '));
  compara('over the time budget: notice', Array(2).fill('Graphviz no terminó este dibujo en 0 s.').join('\n'),
          r.avisos.join('\n'));
  await pagina.evaluate(() => {
    for (const b of document.querySelectorAll('#automatas .dibuja-igual')) b.click();
  });
  await pagina.waitForFunction(() => document.getElementById('automatas').dataset.dibujos === 'hechos');
  compara('over the time budget, drawn anyway', 'dibujado\ndibujado', await figuras_de(pagina, 'automatas'));
}

// While a run is pending, and after it is cancelled, the panel never shows
// the previous input's result as if it were this one's: it is dimmed,
// labelled, out of reach, and not downloadable, and a drawing of it that
// was being laid out is stopped.
async function prueba_caducado(pagina) {
  await corre_texto(pagina, 'automatas', aleatorio(1000));
  await pagina.click('#automatas .dibuja-igual');
  const mira = () => {
    const p = document.getElementById('automatas');
    const etiqueta = p.querySelector('.caducado');
    return [p.dataset.vigente ?? 'sí', p.querySelector('.vista').inert,
            getComputedStyle(etiqueta).display !== 'none' ? etiqueta.textContent : '',
            p.querySelector('.descarga-boton').disabled].join(' | ');
  };
  const caducado = 'no | true | Resultado de una entrada anterior: no corresponde a la de ahora. | true';
  compara('a current result', 'sí | false |  | false', await pagina.evaluate(mira));
  const pendiente = await pagina.evaluate((m) => {
    const area = document.querySelector('#automatas textarea');
    area.value = '2 0\n0 0 1 a 1\n1 1 1 a 0\n';
    area.dispatchEvent(new Event('input', {bubbles: true}));
    document.querySelector('#automatas .ejecuta').click();
    const visto = eval(m)();
    document.querySelector('#automatas .cancela').click();
    return visto;
  }, `(${mira})`);
  compara('while a run is pending: the previous result', caducado, pendiente);
  await pagina.waitForFunction(() => document.getElementById('automatas').dataset.corrida === 'cancelada');
  compara('after cancel: the previous result', caducado, await pagina.evaluate(mira));
  compara('after cancel: the previous result\'s drawings', 'aplazado: Dibujo detenido.\naplazado: Sin dibujar: 989 ' +
          'estados y 1975 transiciones. La página dibuja sola hasta 200 entre estados y transiciones.',
          await figuras_de(pagina, 'automatas'));
  await empieza(pagina, 'automatas');
  await pagina.click('#automatas .ejecuta');
  await resultado(pagina, 'automatas');
  compara('the new run\'s result', 'sí | false |  | false', await pagina.evaluate(mira));
}

// A 400-character expression, valid or wrong at its end, scrolls nothing
// sideways but the drawing's frame, at 1280 and 390 pixels.
async function prueba_anchura(pagina) {
  const texto = `${'(ab|ba)*a'.repeat(44)}ab ${'ab|'.repeat(133)}a)`;
  for (const ancho of [1280, 390]) {
    await pagina.setViewport({width: ancho, height: 900});
    await corre_texto(pagina, 'expresiones', texto);
    const medidas = await pagina.evaluate(() => {
      const dentro = (e) => e.getBoundingClientRect().right <= document.documentElement.clientWidth;
      return [document.documentElement.scrollWidth, [...document.querySelectorAll('#expresiones .marcas li')].every(dentro),
              [...document.querySelectorAll('#expresiones figure.dibujo')].every(dentro)];
    });
    compara(`a 400-character expression at ${ancho} pixels: page width, marks and frames within it`,
            `${ancho} true true`, medidas.join(' '));
  }
  await pagina.setViewport({width: 1280, height: 900});
}

// The ε button puts ε at the cursor of the grammar's text, and the empty
// expression & at that of the expressions', in place of the selection;
// the automata panel has none.
async function prueba_epsilon(pagina) {
  for (const [panel, vacia] of [['gramaticas', 'ε'], ['expresiones', '&']]) {
    await elige_panel(pagina, panel);
    await pagina.evaluate((p) => {
      const area = document.querySelector(`#${p} textarea`);
      area.value = 'X -> a | b';
      area.focus();
      area.setSelectionRange(9, 10);  // the b
    }, panel);
    await pagina.click(`#${panel} button.epsilon`);
    compara(`the ε button in ${panel}`, `X -> a | ${vacia} 10 true`, await pagina.evaluate((p) => {
      const area = document.querySelector(`#${p} textarea`);
      return `${area.value} ${area.selectionStart} ${document.activeElement === area}`;
    }, panel));
  }
  compara('no ε button for automata', '0', String((await pagina.$$('#automatas button.epsilon')).length));
  // Beside each text box, the help of its file format.
  compara('the help of each format', 'Cómo se escribe un fichero .IN\nCómo se escribe un fichero .DFA\n' +
          'Cómo se escribe un fichero .GRA', (await pagina.$$eval('.entrada details.ayuda summary',
                                                                  (ss) => ss.map((s) => s.textContent))).join('\n'));
}

// A megabyte of short expressions pasted: the report (28 MB) is shown by
// its first part with its size and a download of the whole, the list by
// its first 200 expressions with a count of the rest, and no drawing; the
// next input's result replaces it all.
async function prueba_grande(pagina) {
  let semilla = 1;
  const azar = (m) => {
    semilla = (semilla * 1103515245 + 12345) % 2147483648;
    return semilla % m;
  };
  const palabras = [];
  for (let largo = 0; largo < 1 << 20;) {
    const palabra = Array.from({length: 1 + azar(6)}, () => 'ab|*()'[azar(6)]).join('');
    palabras.push(palabra);
    largo += palabra.length + 1;
  }
  const texto = palabras.join(' ');
  const n = nativo('tulvo', 'expresiones.IN', Buffer.from(texto));
  await corre_texto(pagina, 'expresiones', texto);
  const visto = await pagina.evaluate(() => {
    const p = document.getElementById('expresiones');
    return {informe: p.querySelector('.informe').textContent.length, consola: p.querySelector('.consola').textContent,
            corte: p.querySelector('.informe + .corte').textContent, marcas: p.querySelectorAll('.marcas li').length,
            resto: p.querySelector('.marcas-resto').textContent, avisos: p.querySelector('.dibujos').textContent};
  });
  comprueba('a large report: only its first part shown', visto.informe < 300000 && visto.consola.length < 300000,
            `  ${visto.informe} and ${visto.consola.length} characters shown`);
  compara('a large report: the first part shown is the console text\'s', n.texto.slice(0, 100000),
          visto.consola.slice(0, 100000));
  // The whole, as the console writes it, in UTF-8.
  const entero = Buffer.from(n.texto.replace(/\n/g, '\r\n'));
  const megas = (b) => `${(b / 2 ** 20).toFixed(1).replace('.', ',')} MB`;
  compara('a large report: its size and download',
          `El texto ocupa ${megas(n.bytes)}, más de lo que la página puede mostrar: se ven sus primeros 256 KB. ` +
          `Descargar informe.txt entero (${megas(entero.length)})`, visto.corte);
  compara('a large report: the expressions listed',
          `200 … y ${(palabras.length - 200).toLocaleString('es')} expresiones más, en el informe.`,
          `${visto.marcas} ${visto.resto}`);
  compara('a large report: no drawing', 'Sin dibujos: la entrada es demasiado grande para dibujarla.', visto.avisos);
  const bajado = await baja(pagina, '#expresiones .informe + .corte button', temporal);
  compara('a large report: the download\'s name', 'informe.txt', bajado.nombre);
  comprueba('a large report: the download is the whole console text', bajado.bytes.equals(entero),
            `  ${bajado.bytes.length} bytes against ${entero.length}`);
  const r = await corre_texto(pagina, 'expresiones', 'ab a)');
  await contrasta(pagina, 'after a large report', 'expresiones', Buffer.from('ab a)'), r);
  compara('after a large report: no note of a cut', 'true', String(await pagina.$eval('#expresiones .informe + .corte',
                                                                                     (c) => c.hidden)));
}

// A large file opened: its text box shows only its start and cannot be
// edited; the minimal automaton is shown by its first part, and both of its
// downloads are the whole file.
async function prueba_fichero_grande(pagina) {
  const bytes = Buffer.from(ciclo(100000));
  const r = await corre_fichero(pagina, 'automatas', 'ciclo.DFA', bytes);
  const n = nativo('minimizar', 'automata.DFA', bytes, 'minimo.DFA');
  compara('a large file: status', String(n.estado), String(r.estado));
  const visto = await pagina.evaluate(() => {
    const p = document.getElementById('automatas');
    const area = p.querySelector('textarea');
    return [area.readOnly, area.value.length < 70000, p.querySelector('.origen').textContent,
            p.querySelector('.minimo').textContent.length < 300000, p.querySelector('.minimo + .corte').textContent];
  });
  const megas = (b) => `${(b / 2 ** 20).toFixed(1).replace('.', ',')} MB`;
  compara('a large file: its text box, the minimal automaton shown', [
    true, true, `Abierto: ciclo.DFA (${megas(bytes.length)}: el cuadro muestra solo su principio) Escribir otro texto`,
    true, `El texto ocupa ${megas(n.fichero.length)}, más de lo que la página puede mostrar: se ven sus primeros ` +
          `256 KB. Descargar minimo.DFA entero (${megas(n.fichero.length)})`].join('\n'), visto.join('\n'));
  for (const codificacion of ['cp437', 'utf8']) {
    const bajado = await descarga(pagina, codificacion);
    comprueba(`a large file: minimo.DFA downloaded in ${codificacion}`, bajado.bytes.equals(n.fichero),
              `  ${bajado.bytes.length} bytes against ${n.fichero.length}`);
  }
  // Another text, typed: the box is editable again.
  await pagina.click('#automatas .origen button');
  compara('a large file: another text', 'false 0', await pagina.$eval('#automatas textarea',
                                                                     (t) => `${t.readOnly} ${t.value.length}`));
}

// A word of 30,000 characters: its report (3 bytes per character squared)
// exhausts the page's memory. The page says so in its words, shows what
// there is by its first part, and the next run works.
async function prueba_sin_memoria(pagina) {
  const r = await corre_texto(pagina, 'expresiones', 'a'.repeat(30000));
  comprueba('out of memory: said in the page\'s words',
            /^(Estado de salida: 255\. El programa se quedó sin memoria|Sin memoria: )/.test(r.estado_visible),
            `  ${r.estado_visible}`);
  const texto = '2\na\nS\nS->a\n';
  const otra = await corre_texto(pagina, 'expresiones', 'ab a)');
  await contrasta(pagina, 'a run after running out of memory', 'expresiones', Buffer.from('ab a)'), otra);
  await contrasta(pagina, 'a grammar after running out of memory', 'gramaticas', Buffer.from(texto),
                  await corre_texto(pagina, 'gramaticas', texto));
}

// Clicks run and at once cancel in a panel; waits for the cancel to show.
async function cancela(pagina, panel) {
  await elige_panel(pagina, panel);
  await empieza(pagina, panel);
  await pagina.evaluate((p) => {
    document.querySelector(`#${p} .ejecuta`).click();
    document.querySelector(`#${p} .cancela`).click();
  }, panel);
  await pagina.waitForFunction((p) => document.getElementById(p).dataset.corrida === 'cancelada', {}, panel);
}

// Once loaded, the page needs no network: an example still runs offline,
// and so does one after a cancel, on a fresh worker.
async function prueba_sin_red(pagina) {
  await pagina.setOfflineMode(true);
  const bytes = fs.readFileSync(path.join(opciones.ejemplos, 'automata.DFA'));
  await contrasta(pagina, 'offline example', 'automatas', bytes, await corre_ejemplo(pagina, 'automatas', 'automata.DFA'));
  await cancela(pagina, 'automatas');
  await contrasta(pagina, 'offline example after a cancel', 'automatas', bytes,
                  await corre_ejemplo(pagina, 'automatas', 'automata.DFA'));
  await pagina.setOfflineMode(false);
}

// Cancel throws the worker away; the next run works on a fresh one.
async function prueba_cancelar(pagina) {
  await cancela(pagina, 'gramaticas');
  const visible = await pagina.$eval('#gramaticas .estado', (e) => e.textContent);
  compara('cancel: the page says so', 'Cancelado.', visible);
  const botones = await pagina.$$eval('#gramaticas .acciones button', (bs) => bs.map((b) => `${b.className} ${b.disabled}`));
  compara('cancel: run enabled again, cancel disabled', 'ejecuta false\ncancela true', botones.join('\n'));
  const texto = '2\na\nS\nS->a\n';
  const r = await corre_texto(pagina, 'gramaticas', texto);
  await contrasta(pagina, 'a run after cancel', 'gramaticas', Buffer.from(texto), r);
}

// Two examples opened one right after the other: the panel ends showing
// the second, and only the second run's end lets the buttons go.
async function prueba_dos_seguidas(pagina) {
  await elige_panel(pagina, 'automatas');
  await empieza(pagina, 'automatas');
  const estados = await pagina.evaluate(() => {
    const botones = [...document.querySelectorAll('#automatas .ejemplos button')];
    const [primero, segundo] = ['inalcanzable.DFA', 'parcial.DFA'].map((n) => botones.find((b) => b.textContent === n));
    const vistos = [];
    new MutationObserver(() => vistos.push(document.getElementById('automatas').dataset.corrida))
        .observe(document.getElementById('automatas'), {attributeFilter: ['data-corrida']});
    primero.click();
    segundo.click();
    // A request queued after both runs: when it is answered, so are they.
    return new Promise((listo) => {
      const mira = async () => {
        if (vistos.filter((v) => v === 'en-curso').length < 2) {
          setTimeout(mira, 5);
          return;
        }
        await nucleo.pide({tarea: 'lee', bytes: new Uint8Array()});  // the page's own worker
        listo({vistos, cancela: document.querySelector('#automatas .cancela').disabled});
      };
      mira();
    });
  });
  const r = await resultado(pagina, 'automatas');
  await contrasta(pagina, 'two examples in a row', 'automatas',
                  fs.readFileSync(path.join(opciones.ejemplos, 'parcial.DFA')), r);
  compara('two examples in a row: the runs the panel went through', 'en-curso en-curso terminada',
          estados.vistos.join(' '));
  compara('two examples in a row: cancel disabled once done', 'true', String(estados.cancela));
}

// The tabs follow the arrow keys, and every control has a name.
async function prueba_teclado(pagina) {
  await pagina.focus('#pestana-expresiones');
  await pagina.keyboard.press('ArrowRight');
  const visibles = await pagina.$$eval('[role=tabpanel]', (ps) => ps.filter((p) => !p.hidden).map((p) => p.id));
  compara('ArrowRight selects the next tab', 'automatas', visibles.join(' '));
  await pagina.keyboard.press('End');
  compara('End selects the last tab', 'gramaticas',
          await pagina.evaluate(() => document.activeElement.getAttribute('aria-controls')));
  // Ctrl+Enter in the text runs the panel.
  await empieza(pagina, 'gramaticas');
  await pagina.$eval('#gramaticas textarea', (t) => { t.value = '2\na\nS\nS->a\n'; });
  await pagina.focus('#gramaticas textarea');
  await pagina.keyboard.down('Control');
  await pagina.keyboard.press('Enter');
  await pagina.keyboard.up('Control');
  compara('Ctrl+Enter runs the panel', '0', String((await resultado(pagina, 'gramaticas')).estado));
  // The file control, invisible under its label, is next after the run
  // button while cancel is disabled.
  await pagina.focus('#gramaticas .ejecuta');
  await pagina.keyboard.press('Tab');
  compara('Tab goes from the run button to the file control', 'file',
          await pagina.evaluate(() => document.activeElement.type));
  compara('every control is labelled', '', await sin_nombre(pagina, 'button, textarea, input'));
  // An address with a panel's name shows that panel.
  await pagina.evaluate(() => { location.hash = '#automatas'; });
  await pagina.waitForFunction(() => !document.getElementById('automatas').hidden);
  compara('the address names the panel', 'automatas',
          (await pagina.$$eval('[role=tabpanel]', (ps) => ps.filter((p) => !p.hidden).map((p) => p.id))).join(' '));
}

// At phone width the automaton is wider than its frame; "Ajustar al
// ancho" shrinks each drawing to its frame, and a second press gives it
// its own size back.
async function prueba_ajuste(pagina) {
  await pagina.setViewport({width: 390, height: 900});
  await corre_ejemplo(pagina, 'automatas', 'automata.DFA');
  const medidas = () => pagina.$$eval('#automatas figure.dibujo', (fs) => fs.map((f) => {
    const boton = f.querySelector('button.ajusta');
    return `${boton.getAttribute('aria-pressed')} ${f.querySelector('svg').getBoundingClientRect().width <= f.clientWidth}`;
  }).join(', '));
  compara('drawings at phone width: wider than their frames', 'false false, false false', await medidas());
  for (const boton of await pagina.$$('#automatas button.ajusta')) await boton.click();
  compara('drawings at phone width, fitted', 'true true, true true', await medidas());
  for (const boton of await pagina.$$('#automatas button.ajusta')) await boton.click();
  compara('drawings at phone width, their own size again', 'false false, false false', await medidas());
  // On a wide screen the minimal automaton fits: no button to fit it.
  await pagina.setViewport({width: 1280, height: 900});
  await pagina.waitForFunction(() => document.querySelectorAll('#automatas button.ajusta')[1].hidden);
}

// One screenshot per panel, wide and at phone width; at phone width no
// panel is wider than the screen.
async function prueba_capturas(pagina) {
  const ejemplos = {expresiones: 'expresiones.IN', automatas: 'automata.DFA', gramaticas: 'gramatica.GRA'};
  for (const [ancho, sufijo] of [[1280, ''], [390, '-movil']]) {
    await pagina.setViewport({width: ancho, height: 900});
    for (const [panel, ejemplo] of Object.entries(ejemplos)) {
      await corre_ejemplo(pagina, panel, ejemplo);
      const ancho_pagina = await pagina.evaluate(() => document.documentElement.scrollWidth);
      comprueba(`${panel} at ${ancho} pixels fits the screen`, ancho_pagina <= ancho, `  ${ancho_pagina} pixels wide`);
      if (opciones.capturas) {
        fs.mkdirSync(opciones.capturas, {recursive: true});
        await pagina.screenshot({path: path.join(opciones.capturas, `${panel}${sufijo}.png`), fullPage: true});
      }
    }
  }
}

const servidor = await sirve(opciones.sitio);
const navegador = await arranca_navegador(temporal);
try {
  const pagina = await navegador.newPage();
  pagina.on('pageerror', (e) => comprueba('no error in the page', false, `  ${e.message}`));
  const fuera = new Set();  // every request goes to the page's own server
  pagina.on('request', (p) => {
    if (!/^(blob|data):/.test(p.url()) && !p.url().startsWith(servidor.direccion + '/')) fuera.add(p.url());
  });
  await pagina.setViewport({width: 1280, height: 900});
  await pagina.goto(`${servidor.direccion}/`, {waitUntil: 'load'});
  await prueba_ejemplos(pagina);
  await prueba_casos(pagina);
  await prueba_ordenes(pagina);
  await prueba_limites(pagina);
  await prueba_dibujos_grandes(pagina);
  await prueba_plazo(pagina);
  await prueba_caducado(pagina);
  await prueba_anchura(pagina);
  await prueba_epsilon(pagina);
  await prueba_grande(pagina);
  await prueba_fichero_grande(pagina);
  await prueba_sin_memoria(pagina);
  await prueba_sin_red(pagina);
  await prueba_cancelar(pagina);
  await prueba_dos_seguidas(pagina);
  await prueba_teclado(pagina);
  await prueba_ajuste(pagina);
  await prueba_capturas(pagina);
  compara('no request leaves the page\'s server', '', [...fuera].join('\n'));
} finally {
  await navegador.close();
  servidor.cierra();
  fs.rmSync(temporal, {recursive: true, force: true});
}
termina();
