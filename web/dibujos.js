// The drawings of a panel. The core's worker gives each drawing's DOT (from
// dibuja) once the text result is shown; Graphviz lays each one out in a
// worker of its own (dibujante.js), so that no layout holds back the text
// or another drawing. A drawing is laid out at once when it is small
// enough, and within a time budget; otherwise its place says why and
// offers "Dibujar de todos modos", which lays it out with no budget. A
// layout in progress can be stopped on its own ("Detener el dibujo").
//
// The size of a drawing is its nodes (states, tree nodes) and its edges
// together: Graphviz's layout time grows with both, and for an automaton
// with its crossings much faster than for a chain or a tree (a random
// automaton of 75 states and 224 transitions takes it a hundred times
// longer than a cycle of 300 states). The limits below are what it lays
// out in about a quarter of a second on the page's benchmark (banco.mjs),
// about a second on a phone: 200 for an automaton, whose slowest random
// automata of that size take 250 ms there, and 4,000 for trees (200 ms).
'use strict';

const ajustes_dibujo = {
  plazo: 5000,  // milliseconds a layout may take before its place gives up
  limites: {automata: 200, arboles: 4000},  // nodes and edges together, laid out at once
};

// A worker with Graphviz that lays out one drawing at a time.
class dibujante {
  constructor() {
    this.trabajador = null;
    this.espera = null;  // the layout in progress: {id, resuelve, rechaza}
    this.siguiente = 1;
  }

  arranca() {
    this.trabajador = piezas.then((p) => {
      const trabajador = new Worker(p.dibujante);
      trabajador.onmessage = (e) => this.responde(e.data);
      trabajador.onerror = (e) => this.termina(new Error(e.message));
      trabajador.postMessage({tarea: 'arranca', guion: p.viz});
      return trabajador;
    });
    this.trabajador.catch(() => {});
  }

  // The SVG of a DOT text.
  dibuja(dot) {
    if (!this.trabajador) this.arranca();
    const id = this.siguiente++;
    return new Promise((resuelve, rechaza) => {
      this.espera = {id, resuelve, rechaza};
      this.trabajador.then((t) => t.postMessage({id, dot}), (e) => this.termina(e));
    });
  }

  responde(m) {
    if (!this.espera || m.id !== this.espera.id) return;
    const {resuelve, rechaza} = this.espera;
    this.espera = null;
    if (m.fallo) rechaza(new Error(m.fallo));
    else resuelve(m.svg);
  }

  // Ends the layout in progress, if any, with `motivo`: the worker is
  // thrown away (Graphviz cannot be interrupted) and the next layout
  // starts a fresh one.
  termina(motivo) {
    if (!this.espera) return;
    this.trabajador?.then((t) => t.terminate(), () => {});
    this.trabajador = null;
    const {rechaza} = this.espera;
    this.espera = null;
    rechaza(motivo);
  }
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

// The button to fit a drawing shows only while the drawing, at its own
// size, is wider than its frame (or is fitted, to undo it). Frames change
// width with the window, and have none in a hidden panel.
const anchos = new ResizeObserver((cambios) => {
  for (const {target: figura} of cambios) {
    const svg = figura.querySelector('svg');
    if (!svg) continue;
    figura.querySelector('button.ajusta').hidden =
        !figura.classList.contains('ajustado') && svg.width.baseVal.value <= figura.clientWidth;
  }
});

// Stops the panel's layouts in progress: a new run replaces its drawings.
function detiene_dibujos(panel) {
  for (const d of panel.dibujantes ?? []) d.termina(new Error('sustituido'));
}

// The panel's drawings are settled (none is being laid out).
function sigue_dibujos(panel) {
  const figuras = [...panel.querySelectorAll('.dibujos figure.dibujo')];
  panel.dataset.dibujos = figuras.some((f) => f.dataset.estado === 'dibujando') ? 'en-curso' : 'hechos';
}

function aviso(texto) {
  const p = document.createElement('p');
  p.className = 'aviso';
  p.textContent = texto;
  return p;
}

function boton(clase, texto, accion) {
  const b = document.createElement('button');
  b.className = clase;
  b.textContent = texto;
  b.addEventListener('click', accion);
  return b;
}

// The button, at the end of a figure's foot, that shrinks a drawing wider
// than its frame (which scrolls it) to the frame, and back.
function pon_boton_de_ajuste(figura, pie, clase) {
  const ajusta = boton(clase, 'Ajustar al ancho', () => {
    ajusta.setAttribute('aria-pressed', String(figura.classList.toggle('ajustado')));
  });
  ajusta.setAttribute('aria-pressed', 'false');
  pie.append(' ', ajusta);
}

// One drawing's figure: {titulo, dot, nodos, aristas} from the core, laid
// out at once or offered, as its size says. `vigente` tells whether the
// run it belongs to is still the panel's latest.
function figura_de(panel, i, dibujo, forma, vigente) {
  const figura = document.createElement('figure');
  figura.className = 'dibujo';
  const pie = document.createElement('figcaption');
  pie.textContent = dibujo.titulo;
  const cuerpo = document.createElement('div');
  cuerpo.className = 'lugar';
  figura.append(pie, cuerpo);
  panel.dibujantes ??= [];
  panel.dibujantes[i] ??= new dibujante();
  const trazador = panel.dibujantes[i];

  const pon = (estado, ...hijos) => {
    figura.dataset.estado = estado;
    cuerpo.replaceChildren(...hijos);
    sigue_dibujos(panel);
  };
  const ofrece = (motivo) => {
    pon('aplazado', aviso(motivo), boton('dibuja-igual', 'Dibujar de todos modos', () => traza(false)));
  };
  const traza = async (con_plazo) => {
    const espera = document.createElement('p');
    espera.className = 'espera';
    espera.append(con_plazo ? 'Dibujando… ' : 'Dibujando, sin límite de tiempo… ',
                  boton('detiene', 'Detener el dibujo', () => trazador.termina(new Error('detenido'))));
    pon('dibujando', espera);
    const plazo = ajustes_dibujo.plazo;
    const reloj = con_plazo ? setTimeout(() => trazador.termina(new Error('plazo')), plazo) : null;
    const inicio = performance.now();
    let svg;
    try {
      svg = await trazador.dibuja(dibujo.dot);
      // An answer that comes once the budget is spent counts as none, as
      // if the clock had struck first.
      if (con_plazo && performance.now() - inicio >= plazo) throw new Error('plazo');
    } catch (e) {
      if (!vigente()) {  // stopped by a later run: it no longer says it draws
        figura.dataset.estado = 'aplazado';
        cuerpo.replaceChildren(aviso('Dibujo detenido.'));
        return;
      }
      if (e.message === 'detenido') ofrece('Dibujo detenido.');
      else if (e.message === 'plazo') {
        ofrece(`Graphviz no terminó este dibujo en ${(plazo / 1000).toLocaleString('es')} s.`);
      } else pon('fallido', aviso('No se pudo dibujar.'));
      return;
    } finally {
      clearTimeout(reloj);
    }
    if (!vigente()) return;
    cuerpo.innerHTML = svg;  // SVG made by Graphviz from the drawing program's DOT
    figura.dataset.estado = 'dibujado';
    ajusta_rotulos(cuerpo.querySelector('svg'));
    pon_boton_de_ajuste(figura, pie, 'ajusta');
    anchos.observe(figura);
    sigue_dibujos(panel);
  };

  if (dibujo.dot === null) {
    pon('fallido', aviso('No se pudo dibujar.'));
  } else if (dibujo.nodos + dibujo.aristas > forma.limite) {
    const [nodos, aristas] = forma.palabras;
    const numero = (n) => n.toLocaleString('es');
    ofrece(`Sin dibujar: ${numero(dibujo.nodos)} ${nodos} y ${numero(dibujo.aristas)} ${aristas}. La página dibuja ` +
           `sola hasta ${numero(forma.limite)} entre ${nodos} y ${aristas}.`);
  } else {
    traza(true);
  }
  return figura;
}

// After a run's text is shown: the drawings its panel asks for. `esta` is
// the run's number; a later run of the panel makes this one's drawings
// stale, and they are dropped.
async function muestra_dibujos(panel, respuesta, esta) {
  const sitio = panel.querySelector('.dibujos');
  const vigente = () => panel.ultima_corrida === esta;
  const forma = paneles[panel.id].dibujos?.(panel, respuesta) ?? null;
  if (!sitio) {  // a panel without drawings
    panel.dataset.dibujos = 'hechos';
    return;
  }
  sitio.replaceChildren();
  if (!forma || forma.aviso) {
    if (forma) sitio.append(aviso(forma.aviso));
    panel.dataset.dibujos = 'hechos';
    return;
  }
  panel.dataset.dibujos = 'en-curso';
  const espera = document.createElement('p');
  espera.className = 'espera';
  espera.textContent = 'Preparando los dibujos…';
  sitio.append(espera);
  let lista;
  try {
    lista = (await nucleo.pide({tarea: 'dibujos', panel: panel.id, bytes: forma.bytes, minimo: forma.minimo})).dibujos;
  } catch (e) {
    if (!vigente()) return;
    sitio.replaceChildren(aviso(e.message === 'cancelado' ? 'Dibujos cancelados.' : 'No se pudieron preparar los dibujos.'));
    panel.dataset.dibujos = 'hechos';
    return;
  }
  if (!vigente()) return;
  sitio.replaceChildren(...lista.map((d, i) => figura_de(panel, i, d, forma, vigente)));
  sigue_dibujos(panel);
}
