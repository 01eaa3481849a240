// The page: three panels, one per program. Every run goes to the worker
// (trabajador.js), which runs the program's own code; this side only moves
// text and bytes and shows the answers.
//
// A panel's input is the bytes of the file last opened (a gallery example
// or the user's file) until the text is edited; from then on it is the
// text typed, in UTF-8, which the programs' readers convert as they do for
// a UTF-8 file.
'use strict';

const codifica = new TextEncoder();

// The worker's scripts and the core's WebAssembly, fetched once with the
// page: every worker, the first one and each fresh one after a cancel, is
// made from these copies, so that the page needs no network once loaded.
const piezas = (async () => {
  const trae = async (nombre) => {
    const respuesta = await fetch(nombre);
    if (!respuesta.ok) throw new Error(`${nombre}: ${respuesta.status}`);
    return respuesta.blob();
  };
  const [trabajador, ...guiones] = await Promise.all(['trabajador.js', 'nucleo.js', 'viz-global.js'].map(trae));
  const wasm = await (await trae('nucleo.wasm')).arrayBuffer();
  const url = (b) => URL.createObjectURL(new Blob([b], {type: 'text/javascript'}));
  return {trabajador: url(trabajador), guiones: guiones.map(url), wasm};
})();

const sin_nucleo = (e) => new Error(`el núcleo no se pudo cargar (${e.message}); sirva la página desde un servidor web`);

// The worker (a promise of it) and the runs waiting for its answer, by id.
const nucleo = {
  trabajador: null,
  pendientes: new Map(),
  siguiente: 1,

  arranca() {
    this.trabajador = piezas.then((p) => {
      const trabajador = new Worker(p.trabajador);
      trabajador.onmessage = (e) => this.responde(e.data);
      // A worker that fails to start fails every run, until a cancel
      // starts a fresh one.
      trabajador.onerror = (e) => {
        const fallo = sin_nucleo(new Error(e.message));
        for (const espera of this.pendientes.values()) espera.rechaza(fallo);
        this.pendientes.clear();
        this.trabajador = Promise.reject(fallo);
        this.trabajador.catch(() => {});
      };
      trabajador.postMessage({tarea: 'arranca', guiones: p.guiones, wasm: p.wasm});
      return trabajador;
    }, (e) => Promise.reject(sin_nucleo(e)));
    this.trabajador.catch(() => {});  // reported by each run
  },

  responde(respuesta) {
    const espera = this.pendientes.get(respuesta.id);
    if (!espera) return;
    this.pendientes.delete(respuesta.id);
    if (!respuesta.fallo) {
      espera.resuelve(respuesta);
      return;
    }
    // A core that failed inside may be left unusable: start a fresh one.
    espera.rechaza(new Error(respuesta.fallo));
    this.cancela();
  },

  pide(mensaje) {
    const id = this.siguiente++;
    return new Promise((resuelve, rechaza) => {
      this.pendientes.set(id, {resuelve, rechaza});
      this.trabajador.then((t) => t.postMessage({id, ...mensaje}), (e) => {
        this.pendientes.delete(id);
        rechaza(e);
      });
    });
  },

  // Stops whatever runs: the worker is thrown away and a fresh one started.
  cancela() {
    this.trabajador.then((t) => t.terminate(), () => {});
    for (const espera of this.pendientes.values()) espera.rechaza(new Error('cancelado'));
    this.pendientes.clear();
    this.arranca();
  },
};

// --- Tabs: click, or the arrow keys, Home and End on the tab list.
function prepara_pestanas() {
  const pestanas = [...document.querySelectorAll('[role=tab]')];
  const elige = (elegida) => {
    for (const p of pestanas) {
      const si = p === elegida;
      p.setAttribute('aria-selected', String(si));
      p.tabIndex = si ? 0 : -1;
      document.getElementById(p.getAttribute('aria-controls')).hidden = !si;
    }
    for (const svg of document.getElementById(elegida.getAttribute('aria-controls')).querySelectorAll('.dibujos svg')) {
      ajusta_rotulos(svg);  // drawn while the panel was hidden, they had no size yet
    }
    elegida.focus();
    history.replaceState(null, '', '#' + elegida.getAttribute('aria-controls'));
  };
  for (const p of pestanas) {
    p.addEventListener('click', () => elige(p));
    p.addEventListener('keydown', (e) => {
      const i = pestanas.indexOf(p);
      const destino = {ArrowRight: i + 1, ArrowLeft: i - 1, Home: 0, End: pestanas.length - 1}[e.key];
      if (destino === undefined) return;
      e.preventDefault();
      elige(pestanas[(destino + pestanas.length) % pestanas.length]);
    });
  }
  // The address names the panel: #expresiones, #automatas, #gramaticas.
  const sigue_direccion = () => {
    const nombrada = pestanas.find((p) => '#' + p.getAttribute('aria-controls') === location.hash);
    if (nombrada) elige(nombrada);
  };
  window.addEventListener('hashchange', sigue_direccion);
  sigue_direccion();
}

// --- Showing the answers.
function muestra_estado(panel, texto, clase) {
  const estado = panel.querySelector('.estado');
  estado.textContent = texto;
  estado.className = 'estado ' + clase;
}

// A run that did not end: cancelled, or a failure of the core.
function muestra_fallo(panel, e) {
  muestra_estado(panel, e.message === 'cancelado' ? 'Cancelado.' : 'Fallo interno: ' + e.message, 'mal');
}

// Graphviz sizes each shape for its own measure of the label's font; a
// browser without that font draws some labels wider than their shapes.
// Such a label is squeezed to the width of its shape.
function ajusta_rotulos(svg) {
  for (const grupo of svg.querySelectorAll('g.node, g.cluster')) {
    const forma = grupo.querySelector('polygon, ellipse, path');
    const ancho = forma ? forma.getBBox().width - 6 : 0;
    if (ancho <= 0) continue;  // not laid out: a hidden panel
    for (const rotulo of grupo.querySelectorAll('text')) {
      if (rotulo.getComputedTextLength() <= ancho) continue;
      rotulo.setAttribute('textLength', ancho);
      rotulo.setAttribute('lengthAdjust', 'spacingAndGlyphs');
    }
  }
}

function muestra_dibujos(panel, r) {
  const sitio = panel.querySelector('.dibujos');
  sitio.replaceChildren();
  if (r.aviso) {
    const aviso = document.createElement('p');
    aviso.className = 'aviso';
    aviso.textContent = r.aviso;
    sitio.append(aviso);
  }
  for (const {titulo, svg} of r.dibujos ?? []) {
    const figura = document.createElement('figure');
    figura.className = 'dibujo';
    if (svg === null) figura.textContent = 'No se pudo dibujar.';
    else figura.innerHTML = svg;  // SVG made by Graphviz from the drawing program's DOT
    const pie = document.createElement('figcaption');
    pie.textContent = titulo;
    figura.prepend(pie);
    sitio.append(figura);
    if (svg === null) continue;
    ajusta_rotulos(figura.querySelector('svg'));
    // A drawing wider than its frame scrolls; this shrinks it to the frame.
    const ajusta = document.createElement('button');
    ajusta.className = 'ajusta';
    ajusta.textContent = 'Ajustar al ancho';
    ajusta.setAttribute('aria-pressed', 'false');
    ajusta.addEventListener('click', () => {
      ajusta.setAttribute('aria-pressed', String(figura.classList.toggle('ajustado')));
    });
    pie.append(' ', ajusta);
    anchos.observe(figura);
  }
}

// The button to fit a drawing shows only while the drawing, at its own
// size, is wider than its frame (or is fitted, to undo it). Frames change
// width with the window, and have none in a hidden panel.
const anchos = new ResizeObserver((cambios) => {
  for (const {target: figura} of cambios) {
    const propio = figura.querySelector('svg').width.baseVal.value;
    figura.querySelector('button.ajusta').hidden =
        !figura.classList.contains('ajustado') && propio <= figura.clientWidth;
  }
});

// The expressions with the place of each error marked.
function muestra_expresiones(panel, lista) {
  const marcas = panel.querySelector('.marcas');
  marcas.replaceChildren();
  for (const {expresion, error} of lista) {
    const li = document.createElement('li');
    const codigo = document.createElement('code');
    if (error === 0) {
      codigo.textContent = expresion;
      li.append(codigo, ' correcta');
    } else {
      const marca = document.createElement('mark');
      marca.textContent = expresion.charAt(error - 1) || ' ';
      if (error > expresion.length) marca.className = 'fin';
      codigo.append(expresion.slice(0, error - 1), marca, expresion.slice(error));
      li.className = 'error';
      li.append(codigo, ` error en la posición ${error}`);
    }
    marcas.append(li);
  }
}

// The sets of gomix's report, one row per nonterminal: each record is
// "\nFirst(A) = { a b ε }\t\tFollow(A) = { a $ }", every element followed
// by a blank, so a "}" ends a set only when no blank follows it.
function conjuntos_del_informe(texto) {
  const filas = [];
  let i = 0;
  const lee_conjunto = (prefijo) => {  // the elements of a set that starts at i with prefijo
    if (!texto.startsWith(prefijo, i)) return null;
    const elementos = [];
    for (i += prefijo.length; i < texto.length && !(texto[i] === '}' && texto[i + 1] !== ' '); i += 2) {
      elementos.push(texto[i]);
    }
    i++;
    return elementos;
  };
  while (i < texto.length) {
    const nt = texto[i + 7];
    const primeros = lee_conjunto(`\nFirst(${nt}) = { `);
    const siguientes = primeros && lee_conjunto(`\t\tFollow(${nt}) = { `);
    if (!siguientes) return [];
    const anulable = primeros[primeros.length - 1] === 'ε';
    if (anulable) primeros.pop();
    filas.push({nt, anulable, primeros, siguientes});
  }
  return filas;
}

function muestra_conjuntos(panel, texto, estado) {
  const tabla = panel.querySelector('.conjuntos');
  const cuerpo = tabla.querySelector('tbody');
  cuerpo.replaceChildren();
  const filas = estado === 0 ? conjuntos_del_informe(texto) : [];
  for (const f of filas) {
    const tr = document.createElement('tr');
    for (const celda of [f.nt, f.anulable ? 'sí' : 'no', '{ ' + f.primeros.join(' ') + ' }',
      '{ ' + f.siguientes.join(' ') + ' }']) {
      const td = document.createElement('td');
      td.textContent = celda;
      tr.append(td);
    }
    cuerpo.append(tr);
  }
  tabla.hidden = filas.length === 0;
}

function muestra_minimo(panel, r) {
  panel.querySelector('.minimo').textContent = r.minimo;
  panel.querySelector('.salida').hidden = !r.formas;  // no output file: nothing to show or download
  const boton = panel.querySelector('.descarga-boton');
  boton.disabled = !r.formas;
  panel.formas = r.formas;
  if (!r.formas) return;
  // The form minimizar wrote, which it chooses by how it read its input,
  // is said and chosen first.
  const [cp437, utf8] = panel.querySelectorAll('.descarga label');
  cp437.querySelector('.como-minimizar').hidden = r.en_utf8;
  utf8.querySelector('.como-minimizar').hidden = !r.en_utf8;
  (r.en_utf8 ? utf8 : cp437).querySelector('input').checked = true;
}

function muestra(panel, r) {
  panel.querySelector('.consola').textContent = r.texto;
  muestra_estado(panel, `Estado de salida: ${r.estado}`, r.estado === 0 ? 'bien' : 'mal');
  panel.dataset.estado = r.estado;
  if (panel.id === 'expresiones') muestra_expresiones(panel, r.expresiones);
  if (panel.id === 'automatas') muestra_minimo(panel, r);
  if (panel.id === 'gramaticas') muestra_conjuntos(panel, r.texto, r.estado);
  if (panel.id !== 'gramaticas') muestra_dibujos(panel, r);
}

// --- Runs.
// A panel shows only its latest run: a run started while another one of
// the same panel waits (two files opened in a row) makes the earlier one's
// answer stale, and only the latest one's end gives the buttons back.
async function ejecuta(panel) {
  const texto = panel.querySelector('textarea');
  const bytes = panel.cargado ?? codifica.encode(texto.value);
  const [ejecutar, cancelar] = [panel.querySelector('.ejecuta'), panel.querySelector('.cancela')];
  const esta = (panel.ultima_corrida ?? 0) + 1;
  panel.ultima_corrida = esta;
  panel.dataset.corrida = 'en-curso';
  muestra_estado(panel, 'Calculando…', 'espera');
  ejecutar.disabled = true;
  cancelar.disabled = false;
  try {
    const respuesta = await nucleo.pide({tarea: panel.dataset.tarea, bytes});
    if (panel.ultima_corrida !== esta) return;
    muestra(panel, respuesta);
    panel.dataset.corrida = 'terminada';
  } catch (e) {
    if (panel.ultima_corrida !== esta) return;
    muestra_fallo(panel, e);
    panel.dataset.corrida = e.message === 'cancelado' ? 'cancelada' : 'fallida';
  }
  ejecutar.disabled = false;
  cancelar.disabled = true;
}

// Puts a file's bytes in the panel: shown as the programs read them, and
// kept as they are for the runs until the text is edited.
async function carga(panel, nombre, bytes) {
  let r;
  try {
    r = await nucleo.pide({tarea: 'lee', bytes});
  } catch (e) {  // a cancel of another panel's run stops this reading too
    muestra_fallo(panel, e);
    return;
  }
  panel.querySelector('textarea').value = r.texto;
  panel.cargado = bytes;
  panel.querySelector('.origen').textContent = `Abierto: ${nombre}`;
  await ejecuta(panel);
}

function descarga(panel) {
  const utf8 = panel.querySelector('input[name=codificacion]:checked').value === 'utf8';
  const bytes = utf8 ? panel.formas.utf8 : panel.formas.cp437;
  const enlace = document.createElement('a');
  enlace.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
  enlace.download = 'minimo.DFA';
  document.body.append(enlace);
  enlace.click();
  enlace.remove();
  setTimeout(() => URL.revokeObjectURL(enlace.href), 10000);
}

// The examples are fetched with the page, so that they stay one click away
// when the page is offline.
async function prepara_ejemplos(lista) {
  const bytes = await Promise.all(lista.map(async (nombre) => {
    const respuesta = await fetch('ejemplos/' + encodeURIComponent(nombre));
    return new Uint8Array(await respuesta.arrayBuffer());
  }));
  for (const panel of document.querySelectorAll('[role=tabpanel]')) {
    const sitio = panel.querySelector('.ejemplos');
    lista.forEach((nombre, i) => {
      if (!nombre.toUpperCase().endsWith(panel.dataset.extension)) return;
      const boton = document.createElement('button');
      boton.textContent = nombre;
      boton.className = 'ejemplo';
      boton.addEventListener('click', () => carga(panel, nombre, bytes[i]));
      sitio.append(boton);
    });
    if (!sitio.hasChildNodes()) sitio.hidden = true;
  }
}

// The gallery before the panel's text and its controls after it, from the
// page's template.
function completa_entrada(panel) {
  const extension = panel.dataset.extension;
  const [ejemplos, acciones] = document.getElementById('entrada').content.cloneNode(true).children;
  ejemplos.setAttribute('aria-label', `Ejemplos de ficheros ${extension}`);
  acciones.querySelector('.ejecuta').textContent = panel.dataset.orden;
  acciones.querySelector('.extension').textContent = extension;
  acciones.querySelector('input[type=file]').accept = [extension, extension.toLowerCase(), '.txt'].join(',');
  const entrada = panel.querySelector('.entrada');
  entrada.prepend(ejemplos);
  entrada.append(acciones);
}

function prepara_panel(panel) {
  completa_entrada(panel);
  panel.querySelector('.ejecuta').addEventListener('click', () => ejecuta(panel));
  panel.querySelector('.cancela').addEventListener('click', () => nucleo.cancela());
  const texto = panel.querySelector('textarea');
  texto.addEventListener('input', () => {
    panel.cargado = null;
    panel.querySelector('.origen').textContent = '';
  });
  texto.addEventListener('keydown', (e) => {  // Ctrl+Enter runs, as the button does
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      if (!panel.querySelector('.ejecuta').disabled) ejecuta(panel);
    }
  });
  panel.querySelector('input[type=file]').addEventListener('change', async (e) => {
    const fichero = e.target.files[0];
    if (fichero) await carga(panel, fichero.name, new Uint8Array(await fichero.arrayBuffer()));
    e.target.value = '';
  });
  panel.querySelector('.descarga-boton')?.addEventListener('click', () => descarga(panel));
}

nucleo.arranca();
prepara_pestanas();
for (const panel of document.querySelectorAll('[role=tabpanel]')) prepara_panel(panel);
// Without the gallery (a page opened as a file) the panels stay usable.
fetch('ejemplos/indice.json').then((r) => r.json()).then(prepara_ejemplos).catch(() => prepara_ejemplos([]));
