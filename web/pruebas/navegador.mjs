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
// chromium, chromium-browser, google-chrome found on PATH.
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {parseArgs} from 'node:util';

import {arranca_navegador, sirve} from './comun.mjs';

const {values: opciones} = parseArgs({
  options: {
    sitio: {type: 'string'},
    programas: {type: 'string'},
    ejemplos: {type: 'string'},
    capturas: {type: 'string'},
  },
});

for (const o of ['sitio', 'programas', 'ejemplos', 'capturas']) if (opciones[o]) opciones[o] = path.resolve(opciones[o]);
const temporal = fs.mkdtempSync(path.join(os.tmpdir(), 'pagina-'));
let fallos = 0;
let pasados = 0;

function comprueba(nombre, bien, detalle) {
  if (bien) {
    pasados++;
    return;
  }
  fallos++;
  console.log(`FAIL ${nombre}\n${detalle}`);
}

function compara(nombre, esperado, obtenido) {
  const a = typeof esperado === 'string' ? esperado : Buffer.from(esperado).toString('hex');
  const b = typeof obtenido === 'string' ? obtenido : Buffer.from(obtenido).toString('hex');
  let i = 0;
  while (i < a.length && a[i] === b[i]) i++;
  comprueba(nombre, a === b,
            `  first difference at ${i}\n  expected: ${JSON.stringify(a.slice(i, i + 60))}\n` +
                `  actual:   ${JSON.stringify(b.slice(i, i + 60))}`);
}

// Console bytes as a screen shows them: decoded from code page 437, with
// the line ends of the screen.
function pantalla(bytes) {
  const texto = execFileSync('iconv', ['-f', 'CP437', '-t', 'UTF-8'], {input: bytes}).toString('utf8');
  return texto.replace(/\r\n/g, '\n');
}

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
  return {estado: r.status, texto: pantalla(r.stdout), fichero};
}

const paneles = {
  expresiones: {programa: 'tulvo', entrada: 'expresiones.IN'},
  automatas: {programa: 'minimizar', entrada: 'automata.DFA', salida: 'minimo.DFA'},
  gramaticas: {programa: 'gomix', entrada: 'gramatica.GRA'},
};

async function elige_panel(pagina, panel) {
  await pagina.click(`#pestana-${panel}`);
}

// Waits for the panel's run to end and gives what the page shows.
async function resultado(pagina, panel) {
  await pagina.waitForFunction((p) => ['terminada', 'fallida'].includes(document.getElementById(p).dataset.corrida),
                               {timeout: 120000}, panel);
  return pagina.evaluate((p) => {
    const s = document.getElementById(p);
    const svgs = [...s.querySelectorAll('.dibujos svg')];
    return {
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
  const botones = await pagina.$$(`#${panel} .ejemplos button`);
  for (const b of botones) {
    if ((await b.evaluate((e) => e.textContent)) === nombre) await b.click();
  }
  return resultado(pagina, panel);
}

// Clicks the download button in the chosen encoding; the downloaded bytes
// (empty when nothing came), with the downloaded file's name. Chromium
// makes the file under its name before it writes it: the bytes are read
// once it reports the download complete.
async function descarga(pagina, codificacion) {
  if (await pagina.$eval('#automatas .descarga-boton', (b) => b.disabled)) return {nombre: '', bytes: Buffer.alloc(0)};
  const carpeta = fs.mkdtempSync(path.join(temporal, 'descarga-'));
  const cdp = await pagina.createCDPSession();
  const hecha = new Promise((listo) => {
    cdp.on('Browser.downloadProgress', (e) => {
      if (e.state !== 'inProgress') listo(e.state);
    });
  });
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: carpeta, eventsEnabled: true});
  await pagina.click(`#automatas input[value=${codificacion}]`);
  await pagina.click('#automatas .descarga-boton');
  let reloj;
  const estado = await Promise.race([hecha, new Promise((listo) => { reloj = setTimeout(() => listo('no download'), 30000); })]);
  clearTimeout(reloj);
  await cdp.detach();
  const nombres = fs.readdirSync(carpeta);
  if (estado !== 'completed' || nombres.length !== 1) return {nombre: `${estado}: ${nombres.join(' ')}`, bytes: Buffer.alloc(0)};
  return {nombre: nombres[0], bytes: fs.readFileSync(path.join(carpeta, nombres[0]))};
}

const primer_numero = (bytes) => Number(/^\s*(\d+)/.exec(bytes.toString('latin1'))?.[1] ?? NaN);

// The pictures the page should show for what the console program gave:
// per picture, the nodes with numbers as names and the clusters.
function dibujos_esperados(panel, bytes, n) {
  if (panel === 'automatas') {
    if (n.estado !== 0) return [];
    const [estados, minimos] = [primer_numero(bytes), primer_numero(n.fichero)];
    if (estados > 300) return [];
    // A target beyond the last state is drawn as a node of its own number.
    return [{nodos: estados, clases: minimos, limite: estados}, {nodos: minimos, clases: 0, grupos: 0}];
  }
  if (panel !== 'expresiones') return [];
  const bloques = n.texto.split('---------------------------------\nPulsa una tecla para continuar...\n');
  bloques.pop();
  const letras = bloques.reduce((suma, b) => suma + b.split('\n')[2].trim().length, 0);
  if (bloques.length === 0 || bloques.length > 40 || letras > 400) return [];
  const nodos = bloques.map((b) => {
    const lineas = b.split('\n').slice(4);
    return lineas[0].startsWith('\tError') ? 1 : lineas.filter((l) => l !== '').length;
  });
  return [{nodos: nodos.reduce((a, b) => a + b, 0), grupos: bloques.length}];
}

function compara_dibujos(nombre, esperados, obtenidos) {
  obtenidos = obtenidos.map((d, i) => ({
    ...d, nodos: d.numeros.filter((n) => n < (esperados[i]?.limite ?? Infinity)).length, limite: esperados[i]?.limite,
  }));
  const resumen = (ds, claves) => ds.map((d, i) => claves[i].map((k) => `${k}=${d[k]}`).join(' ')).join('; ');
  const claves = esperados.map((e) => Object.keys(e));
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
  compara_dibujos(nombre, dibujos_esperados(panel, bytes, n), r.dibujos);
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

// Above the drawing limits the page says so and still shows the text.
async function prueba_limites(pagina) {
  const cadena = (n) => [`${n} 0`, ...Array.from({length: n}, (_, s) => `${s} ${s === n - 1 ? 1 : 0} 1 a ${(s + 1) % n}`)];
  const expresiones = (n) => Array.from({length: n}, (_, i) => 'ab'.repeat(i % 3 + 1));
  const entradas = [
    ['automatas', '300 states', cadena(300).join('\n'), ''],
    ['automatas', '301 states', cadena(301).join('\n'), 'Sin dibujos: el autómata tiene más de 300 estados.'],
    ['expresiones', '40 expressions', expresiones(40).join(' '), ''],
    ['expresiones', '41 expressions', expresiones(41).join(' '),
     'Sin dibujos: más de 40 expresiones o de 400 caracteres.'],
    ['expresiones', '401 characters', 'a'.repeat(401), 'Sin dibujos: más de 40 expresiones o de 400 caracteres.'],
  ];
  for (const [panel, nombre, texto, aviso] of entradas) {
    const r = await corre_texto(pagina, panel, texto);
    await contrasta(pagina, `limit ${nombre}`, panel, Buffer.from(texto), r);
    compara(`limit ${nombre}: notice`, aviso, r.aviso);
  }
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
  const sin_nombre = await pagina.$$eval('button, textarea, input', (cs) => cs.filter((c) => {
    const nombre = c.labels?.[0]?.textContent ?? c.getAttribute('aria-label') ?? c.textContent;
    return !nombre || !nombre.trim();
  }).map((c) => c.outerHTML));
  compara('every control is labelled', '', sin_nombre.join('\n'));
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
console.log(`${pasados} checks passed, ${fallos} failed`);
process.exit(fallos === 0 ? 0 : 1);
