// What the browser tests and the page benchmark share: a static server for
// the site on 127.0.0.1, and a fresh headless Chromium; and for the tests,
// their options, the tally of their checks, and console bytes as a screen
// shows them.
import {execFileSync} from 'node:child_process';
import {accessSync, constants, mkdtempSync, readdirSync, readFile, readFileSync} from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {parseArgs} from 'node:util';

import puppeteer from 'puppeteer-core';

const tipos = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Serves the folder on a free port of 127.0.0.1: {direccion, cierra}.
export function sirve(carpeta) {
  const raiz = path.resolve(carpeta);
  const servidor = http.createServer((peticion, respuesta) => {
    const ruta = decodeURIComponent(new URL(peticion.url, 'http://x').pathname);
    const fichero = path.join(raiz, ruta.endsWith('/') ? ruta + 'index.html' : ruta);
    if (!fichero.startsWith(raiz + path.sep)) {
      respuesta.writeHead(403).end();
      return;
    }
    readFile(fichero, (error, datos) => {
      if (error) {
        respuesta.writeHead(404).end();
        return;
      }
      const tipo = tipos[path.extname(fichero).toLowerCase()] ?? 'application/octet-stream';
      respuesta.writeHead(200, {'Content-Type': tipo, 'Cache-Control': 'no-store'}).end(datos);
    });
  });
  return new Promise((listo) => {
    servidor.listen(0, '127.0.0.1', () => {
      listo({direccion: `http://127.0.0.1:${servidor.address().port}`, cierra: () => servidor.close()});
    });
  });
}

// The Chromium to drive: $CHROMIUM, or the first known name on PATH.
function busca_chromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const nombre of ['chromium', 'chromium-browser', 'google-chrome']) {
    for (const carpeta of (process.env.PATH ?? '').split(path.delimiter)) {
      const ruta = path.join(carpeta, nombre);
      try {
        accessSync(ruta, constants.X_OK);
        return ruta;
      } catch {
        // not here
      }
    }
  }
  throw new Error('Chromium not found: set CHROMIUM to its executable');
}

// A headless Chromium with a profile of its own under `temporal`.
export function arranca_navegador(temporal) {
  const argumentos = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
                      '--disable-background-networking', '--disable-component-update', '--disable-sync',
                      `--user-data-dir=${mkdtempSync(path.join(temporal, 'perfil-'))}`];
  if (process.getuid?.() === 0) argumentos.push('--no-sandbox');  // Chromium's sandbox refuses root
  return puppeteer.launch({executablePath: busca_chromium(), headless: true, args: argumentos,
                           protocolTimeout: 300000});
}

// A browser test's options: --sitio, --programas, --ejemplos and
// --capturas, each a folder, made absolute.
export function lee_opciones() {
  const {values: opciones} = parseArgs({
    options: {sitio: {type: 'string'}, programas: {type: 'string'}, ejemplos: {type: 'string'},
              capturas: {type: 'string'}},
  });
  for (const o of ['sitio', 'programas', 'ejemplos', 'capturas']) if (opciones[o]) opciones[o] = path.resolve(opciones[o]);
  return opciones;
}

// The tally of a test's checks: comprueba counts one, and shows its
// detail when it fails; compara checks that two texts or byte strings are
// the same, and shows where they first differ; termina prints the totals
// and ends the process, with status 1 when a check failed.
export function recuento() {
  let fallos = 0;
  let pasados = 0;
  function comprueba(nombre, bien, detalle = '') {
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
              `  first difference at ${i}\n  expected: ${JSON.stringify(a.slice(i, i + 80))}\n` +
                  `  actual:   ${JSON.stringify(b.slice(i, i + 80))}`);
  }
  function termina() {
    console.log(`${pasados} checks passed, ${fallos} failed`);
    process.exit(fallos === 0 ? 0 : 1);
  }
  return {comprueba, compara, termina};
}

// A random complete automaton on {a, b}, a third of its states accepting,
// from a fixed seed.
export function aleatorio(n) {
  let semilla = 2027;
  const azar = (m) => {
    semilla = (semilla * 1103515245 + 12345) % 2147483648;
    return semilla % m;
  };
  return [`${n} 0`, ...Array.from({length: n}, (_, k) => `${k} ${azar(3) === 0 ? 1 : 0} 2 a ${azar(n)} b ${azar(n)}`)]
      .join('\n');
}

// The controls matched by `selector` that have no name (by their label,
// aria-label or text), as their HTML, one a line.
export async function sin_nombre(pagina, selector) {
  const controles = await pagina.$$eval(selector, (cs) => cs.filter((c) => {
    const nombre = c.labels?.[0]?.textContent ?? c.getAttribute('aria-label') ?? c.textContent;
    return !nombre || !nombre.trim();
  }).map((c) => c.outerHTML));
  return controles.join('\n');
}

// Console bytes as a screen shows them: decoded from code page 437 by
// iconv (which knows nothing of the page), with the screen's line ends.
export function pantalla(bytes) {
  const texto = execFileSync('iconv', ['-f', 'CP437', '-t', 'UTF-8'], {input: bytes, maxBuffer: 1 << 30}).toString('utf8');
  return texto.replace(/\r\n/g, '\n');
}

// A new tab of the page at `direccion`, 1280 by 900 pixels, once loaded;
// every error in the page is a failed check.
export async function abre_pagina(navegador, direccion, comprueba) {
  const pagina = await navegador.newPage();
  pagina.on('pageerror', (e) => comprueba('no error in the page', false, `  ${e.message}`));
  await pagina.setViewport({width: 1280, height: 900});
  await pagina.goto(direccion, {waitUntil: 'load'});
  return pagina;
}

// Clicks a download button; the downloaded file's name and bytes (empty
// when nothing came within `plazo` milliseconds), downloaded into a new
// folder under `temporal`. Chromium makes the file under its name before
// it writes it: the bytes are read once it reports the download complete.
export async function baja(pagina, selector, temporal, plazo = 60000) {
  const carpeta = mkdtempSync(path.join(temporal, 'descarga-'));
  const cdp = await pagina.createCDPSession();
  const hecha = new Promise((listo) => {
    cdp.on('Browser.downloadProgress', (e) => {
      if (e.state !== 'inProgress') listo(e.state);
    });
  });
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: carpeta, eventsEnabled: true});
  await pagina.click(selector);
  let reloj;
  const estado = await Promise.race([hecha, new Promise((listo) => { reloj = setTimeout(() => listo('no download'), plazo); })]);
  clearTimeout(reloj);
  await cdp.detach();
  const nombres = readdirSync(carpeta);
  if (estado !== 'completed' || nombres.length !== 1) return {nombre: `${estado}: ${nombres.join(' ')}`, bytes: Buffer.alloc(0)};
  return {nombre: nombres[0], bytes: readFileSync(path.join(carpeta, nombres[0]))};
}
