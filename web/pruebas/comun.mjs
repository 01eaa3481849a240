// What the browser tests and the page benchmark share: a static server for
// the site on 127.0.0.1, and a fresh headless Chromium.
import {accessSync, constants, mkdtempSync, readFile} from 'node:fs';
import http from 'node:http';
import path from 'node:path';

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
