// The page: three panels, one per program. Every run goes to the core's
// worker (trabajador.js), which runs the program's own code; this side only
// moves text and bytes and shows the answers, each panel by its own code
// (panel_*.js), and the drawings follow in workers of their own
// (dibujos.js).
//
// A panel's input is the bytes of the file last opened (a gallery example
// or the user's file) until the text is edited; from then on it is the
// text typed, in UTF-8, which the programs' readers convert as they do for
// a UTF-8 file.
'use strict';

// The workers' scripts, Graphviz and the core's WebAssembly, fetched once
// with the page: every worker, the first one and each fresh one after a
// cancel, is made from these copies, so that the page needs no network
// once loaded.
const piezas = (async () => {
  const trae = async (nombre) => {
    const respuesta = await fetch(nombre);
    if (!respuesta.ok) throw new Error(`${nombre}: ${respuesta.status}`);
    return respuesta.blob();
  };
  const nombres = ['trabajador.js', 'nucleo.js', 'dibujante.js', 'viz-global.js'];
  const [trabajador, guion, dibujante, viz] = await Promise.all(nombres.map(trae));
  const wasm = await (await trae('nucleo.wasm')).arrayBuffer();
  const url = (b) => URL.createObjectURL(new Blob([b], {type: 'text/javascript'}));
  return {trabajador: url(trabajador), guiones: [url(guion)], wasm, dibujante: url(dibujante), viz: url(viz)};
})();

const sin_nucleo = (e) => new Error(`el núcleo no se pudo cargar (${e.message}); sirva la página desde un servidor web`);

// Bytes of memory the core may keep between runs.
const MEMORIA_RETENIDA = 256 * 2 ** 20;
// Bytes of a request's input up to which the worker's copy, handed back
// with the answer, is kept for the next request of the same input.
const MAXIMO_COPIA_GUARDADA = 16 * 2 ** 20;

// The worker (a promise of it) and the runs waiting for its answer, by id.
const nucleo = {
  trabajador: null,
  pendientes: new Map(),
  siguiente: 1,
  copias: new WeakMap(),  // by a page's bytes, a copy of them ready to hand over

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
    if (respuesta.devuelto && espera.original.length <= MAXIMO_COPIA_GUARDADA) {
      this.copias.set(espera.original, respuesta.devuelto);
    }
    if (!respuesta.fallo) {
      // The core's memory never shrinks: after a large run, once nothing
      // waits, a fresh worker gives it back.
      if (respuesta.memoria > MEMORIA_RETENIDA && this.pendientes.size === 0) this.renueva();
      espera.resuelve(respuesta);
      return;
    }
    // A core that failed inside may be left unusable: start a fresh one.
    espera.rechaza(Object.assign(new Error(respuesta.fallo.mensaje), {clase: respuesta.fallo.clase}));
    this.cancela();
  },

  // A request; the bytes of its message are the page's to keep, and go as
  // a copy of their own, handed over rather than copied again: the one the
  // worker gave back after the last request of the same bytes, or a fresh one.
  pide(mensaje) {
    const id = this.siguiente++;
    const original = mensaje.bytes instanceof Uint8Array ? mensaje.bytes : null;
    let bytes = mensaje.bytes;
    if (original) {
      bytes = this.copias.get(original) ?? original.slice();
      this.copias.delete(original);
    }
    return new Promise((resuelve, rechaza) => {
      this.pendientes.set(id, {resuelve, rechaza, original});
      this.trabajador.then((t) => t.postMessage({id, ...mensaje, bytes}, original ? [bytes.buffer] : []), (e) => {
        this.pendientes.delete(id);
        rechaza(e);
      });
    });
  },

  // Stops whatever runs: the worker is thrown away and a fresh one started.
  cancela() {
    for (const espera of this.pendientes.values()) espera.rechaza(new Error('cancelado'));
    this.pendientes.clear();
    this.renueva();
  },

  renueva() {
    this.trabajador.then((t) => t.terminate(), () => {});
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

// --- Runs.
// A run that did not end: cancelled, or a failure of the core, in the
// page's words.
function muestra_fallo(panel, e) {
  if (e.message === 'cancelado') muestra_estado(panel, 'Cancelado.', 'mal');
  else if (e.clase === 'memoria') muestra_estado(panel, `Sin memoria: ${e.message}.`, 'mal');
  else muestra_estado(panel, `Fallo interno: ${e.message}.`, 'mal');
}

// What the panel shows stops being current: a run of another input is on
// its way (or was cancelled, or failed). It stays in sight, dimmed and
// labelled, untouchable and not downloadable, until a result replaces it.
function caduca(panel) {
  if (panel.dataset.estado === undefined) return;  // nothing shown yet
  panel.dataset.vigente = 'no';
  panel.querySelector('.vista').inert = true;
  paneles[panel.id].caduca?.(panel);
  detiene_dibujos(panel);
}

function vigente(panel) {
  delete panel.dataset.vigente;
  panel.querySelector('.vista').inert = false;
}

function muestra(panel, r) {
  muestra_estado(panel, `Estado de salida: ${r.estado}`, r.estado === 0 ? 'bien' : 'mal');
  if (r.sin_memoria) {
    panel.querySelector('.estado').append(
        '. El programa se quedó sin memoria: en la página tiene unos 2 GB como mucho, y en la consola, con la ' +
        'memoria del ordenador, puede llegar más lejos.');
  }
  panel.dataset.estado = r.estado;
  paneles[panel.id].muestra(panel, r);
  vigente(panel);
}

// A panel shows only its latest run: a run started while another one of
// the same panel waits (two files opened in a row) makes the earlier one's
// answer stale, and only the latest one's end gives the buttons back. The
// text is shown as soon as the core gives it; the drawings follow.
async function ejecuta(panel) {
  const texto = panel.querySelector('textarea');
  const bytes = panel.cargado ?? codifica.encode(texto.value);
  const [ejecutar, cancelar] = [panel.querySelector('.ejecuta'), panel.querySelector('.cancela')];
  const esta = (panel.ultima_corrida ?? 0) + 1;
  panel.ultima_corrida = esta;
  panel.dataset.corrida = 'en-curso';
  panel.dataset.dibujos = '';
  caduca(panel);
  muestra_estado(panel, 'Calculando…', 'espera');
  ejecutar.disabled = true;
  cancelar.disabled = false;
  let respuesta;
  try {
    respuesta = await nucleo.pide({tarea: panel.dataset.tarea, bytes});
  } catch (e) {
    if (panel.ultima_corrida !== esta) return;
    muestra_fallo(panel, e);
    panel.dataset.corrida = e.message === 'cancelado' ? 'cancelada' : 'fallida';
    ejecutar.disabled = false;
    cancelar.disabled = true;
    return;
  }
  if (panel.ultima_corrida !== esta) return;
  panel.bytes_corrida = bytes;
  muestra(panel, respuesta);
  panel.dataset.corrida = 'terminada';
  ejecutar.disabled = false;
  cancelar.disabled = true;
  muestra_dibujos(panel, respuesta, esta);
}

// Puts a file's bytes in the panel: shown as the programs read them, and
// kept as they are for the runs until the text is edited. A large file's
// text box shows only its start, and cannot be edited: its runs are of
// the whole file.
async function carga(panel, nombre, bytes) {
  caduca(panel);
  let r;
  try {
    r = await nucleo.pide({tarea: 'lee', bytes});
  } catch (e) {  // a cancel of another panel's run stops this reading too
    muestra_fallo(panel, e);
    return;
  }
  const area = panel.querySelector('textarea');
  area.value = r.entero ? r.texto : r.texto + '\n…';
  area.readOnly = !r.entero;
  panel.cargado = bytes;
  const origen = panel.querySelector('.origen');
  origen.textContent = `Abierto: ${nombre}`;
  if (!r.entero) {
    origen.append(` (${tamano(r.largo)}: el cuadro muestra solo su principio) `,
                  boton('escribe', 'Escribir otro texto', () => {
                    area.readOnly = false;
                    area.value = '';
                    area.dispatchEvent(new Event('input', {bubbles: true}));
                    area.focus();
                  }));
  }
  await ejecuta(panel);
}

// Puts text at the cursor of a text box, as typing it would.
function inserta(area, texto) {
  if (area.readOnly) return;
  area.focus();
  area.setRangeText(texto, area.selectionStart, area.selectionEnd, 'end');
  area.dispatchEvent(new Event('input', {bubbles: true}));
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
      const b = boton('ejemplo', nombre, () => carga(panel, nombre, bytes[i]));
      sitio.append(b);
    });
    if (!sitio.hasChildNodes()) sitio.hidden = true;
  }
}

// The gallery before the panel's text and its controls after it, from the
// page's template; the ε button where the text may hold an empty string.
function completa_entrada(panel) {
  const extension = panel.dataset.extension;
  const [ejemplos, acciones, epsilon] = document.getElementById('entrada').content.cloneNode(true).children;
  ejemplos.setAttribute('aria-label', `Ejemplos de ficheros ${extension}`);
  acciones.querySelector('.ejecuta').textContent = panel.dataset.orden;
  acciones.querySelector('.extension').textContent = extension;
  acciones.querySelector('input[type=file]').accept = [extension, extension.toLowerCase(), '.txt'].join(',');
  const entrada = panel.querySelector('.entrada');
  entrada.prepend(ejemplos);
  entrada.querySelector('textarea').after(acciones);
  if ('epsilon' in panel.dataset) {
    // What ε is written as in the panel's format: an expression writes the
    // empty expression as &, a grammar writes ε itself.
    const vacia = panel.dataset.epsilon || 'ε';
    if (vacia !== 'ε') {
      epsilon.title = `Insertar la expresión vacía (${vacia}) en el cursor`;
      epsilon.setAttribute('aria-label', epsilon.title);
    }
    // Pressed without taking the focus, the text box keeps its cursor.
    epsilon.addEventListener('pointerdown', (e) => e.preventDefault());
    epsilon.addEventListener('click', () => inserta(panel.querySelector('textarea'), vacia));
    const etiqueta = entrada.querySelector('label[for]');
    const cabecera = document.createElement('div');
    cabecera.className = 'cabecera';
    etiqueta.replaceWith(cabecera);
    cabecera.append(etiqueta, epsilon);
  }
}

function prepara_panel(panel) {
  completa_entrada(panel);
  paneles[panel.id].prepara?.(panel);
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
}

nucleo.arranca();
prepara_pestanas();
for (const panel of document.querySelectorAll('[role=tabpanel]')) prepara_panel(panel);
// Without the gallery (a page opened as a file) the panels stay usable.
fetch('ejemplos/indice.json').then((r) => r.json()).then(prepara_ejemplos).catch(() => prepara_ejemplos([]));
