// What the panels of expressions and of automata share for their
// automata: runs of construye, compara, minimizar and dibuja on files of
// their own, drawings of their own, paths of words highlighted in those
// drawings, steppers (previous / next / a slider, and the keyboard), the
// comparison box and the word test.
'use strict';

// A bare run of a program in the core: {estado, texto, fichero}, or with
// `pagina` {estado, consola, fichero}, consola as muestra_texto takes it.
// `otros` are more input files, {name: bytes}.
function corre_programa(programa, argumentos, entrada, bytes, {salida = '', otros, pagina = false} = {}) {
  return nucleo.pide({tarea: 'corre', programa, argumentos, entrada, bytes, salida, otros, pagina});
}

// The DOT of one of dibuja's drawings: {titulo, dot, nodos, aristas}.
function dot_de_dibuja(titulo, argumentos, entrada, bytes, otros) {
  return nucleo.pide({tarea: 'corre', dot: titulo, argumentos, entrada, bytes, otros});
}

// A file's text is an automaton when its first character that is not
// blank (after a byte-order mark) is a digit or a sign; else it holds an
// expression. The same rule as compara's.
function es_automata(bytes) {
  const texto = new TextDecoder('latin1').decode(bytes.subarray(0, 4096)).replace(/^\u00ef\u00bb\u00bf/, '');
  return /^[ \t\r\n\f\v]*[-+0-9]/.test(texto);
}

// The button to fit a drawing shows only while the drawing, at its own
// size, is wider than its frame (or is fitted, to undo it).
const anchos_propios = new ResizeObserver((cambios) => {
  for (const {target: figura} of cambios) {
    const svg = figura.querySelector('svg');
    const ajusta = figura.querySelector('button.encaja');
    // clientWidth is rounded to whole pixels; the drawing's width is not.
    if (svg && ajusta) ajusta.hidden = !figura.classList.contains('ajustado') && svg.width.baseVal.value < figura.clientWidth + 1;
  }
});

// One Graphviz worker, apart from the panels' drawings (a new run of a
// panel stops none of these), lays out every drawing of the tools, one
// after another: a turn is {dot, promesa}, and al_empezar, when set, is
// called as its layout starts.
const cola_de_dibujos = {
  trazador: new dibujante(),
  pendientes: [],
  en_curso: null,

  pide(dot) {
    const turno = {dot};
    turno.promesa = new Promise((resuelve, rechaza) => Object.assign(turno, {resuelve, rechaza}));
    this.pendientes.push(turno);
    this.sigue();
    return turno;
  },

  async sigue() {
    if (this.en_curso || this.pendientes.length === 0) return;
    const turno = this.pendientes.shift();
    this.en_curso = turno;
    turno.al_empezar?.();
    try {
      turno.resuelve(await this.trazador.dibuja(turno.dot));
    } catch (e) {
      turno.rechaza(e);
    }
    this.en_curso = null;
    this.sigue();
  },

  // Ends a turn with `motivo`: the one being laid out (its worker is
  // thrown away) or one that waits.
  termina(turno, motivo) {
    if (!turno) return;
    if (this.en_curso === turno) {
      this.trazador.termina(motivo);
      return;
    }
    const i = this.pendientes.indexOf(turno);
    if (i >= 0) {
      this.pendientes.splice(i, 1);
      turno.rechaza(motivo);
    }
  },
};

// A drawing's place: a figure made when its DOT comes, whose SVG gets the
// path set with pon_camino highlighted each time it is drawn.
class lugar_de_dibujo {
  constructor(panel, clase) {
    this.panel = panel;
    this.turno = null;  // its layout in the queue, if any
    this.elemento = document.createElement('div');
    this.elemento.className = 'lugar-dibujo ' + (clase ?? '');
    this.camino = null;
    this.vez = 0;
  }

  // Shows the drawing (a promise of {titulo, dot, nodos, aristas}), or a
  // note instead when `nota` is given.
  async muestra(promesa, nota) {
    const esta = ++this.vez;
    cola_de_dibujos.termina(this.turno, new Error('sustituido'));
    if (nota) {
      this.elemento.replaceChildren(aviso(nota));
      return;
    }
    this.elemento.replaceChildren(Object.assign(document.createElement('p'), {className: 'espera', textContent: 'Preparando el dibujo…'}));
    let dibujo;
    try {
      dibujo = await promesa;
    } catch {
      if (esta === this.vez) this.elemento.replaceChildren(aviso('No se pudo preparar el dibujo.'));
      return;
    }
    if (esta !== this.vez) return;
    this.elemento.replaceChildren(this.figura(dibujo, () => esta === this.vez));
  }

  // The figure of a drawing, as the panels' drawings are made (dibujos.js):
  // laid out at once within the drawing limit and the time budget, or
  // offered; each time it is drawn, the path is highlighted in it.
  figura(dibujo, vigente) {
    const figura = elemento('figure', 'propia');
    const pie = elemento('figcaption', '', dibujo.titulo);
    const cuerpo = elemento('div', 'lugar');
    figura.append(pie, cuerpo);
    const pon = (estado, ...hijos) => {
      figura.dataset.estado = estado;
      cuerpo.replaceChildren(...hijos);
    };
    const ofrece = (motivo) => {
      pon('aplazado', aviso(motivo), boton('dibuja-igual', 'Dibujar de todos modos', () => traza(false)));
    };
    const traza = async (con_plazo) => {
      const espera = elemento('p', 'espera', con_plazo ? 'Dibujando… ' : 'Dibujando, sin límite de tiempo… ');
      const turno = cola_de_dibujos.pide(dibujo.dot);
      this.turno = turno;
      espera.append(boton('detiene', 'Detener el dibujo', () => cola_de_dibujos.termina(turno, new Error('detenido'))));
      pon('dibujando', espera);
      // The time budget counts from the start of the layout, not of the wait.
      const plazo = ajustes_dibujo.plazo;
      let reloj = null;
      let inicio = performance.now();
      turno.al_empezar = () => {
        inicio = performance.now();
        if (con_plazo) reloj = setTimeout(() => cola_de_dibujos.termina(turno, new Error('plazo')), plazo);
      };
      let svg;
      try {
        svg = await turno.promesa;
        if (con_plazo && performance.now() - inicio >= plazo) throw new Error('plazo');
      } catch (e) {
        if (!vigente()) return;
        if (e.message === 'detenido') ofrece('Dibujo detenido.');
        else if (e.message === 'plazo') ofrece(`Graphviz no terminó este dibujo en ${(plazo / 1000).toLocaleString('es')} s.`);
        else pon('fallido', aviso('No se pudo dibujar.'));
        return;
      } finally {
        clearTimeout(reloj);
      }
      if (!vigente()) return;
      cuerpo.innerHTML = svg;  // SVG made by Graphviz from dibuja's DOT
      figura.dataset.estado = 'dibujado';
      ajusta_rotulos(cuerpo.querySelector('svg'));
      pon_boton_de_ajuste(figura, pie, 'encaja');
      anchos_propios.observe(figura);
      this.resalta();
    };
    if (dibujo.dot === null) {
      pon('fallido', aviso('No se pudo dibujar.'));
    } else if (dibujo.nodos + dibujo.aristas > ajustes_dibujo.limites.automata) {
      const numero = (n) => n.toLocaleString('es');
      ofrece(`Sin dibujar: ${numero(dibujo.nodos)} estados y ${numero(dibujo.aristas)} transiciones. La página dibuja ` +
             `sola hasta ${numero(ajustes_dibujo.limites.automata)} entre estados y transiciones.`);
    } else {
      traza(true);
    }
    return figura;
  }

  olvida() {
    this.vez++;
    cola_de_dibujos.termina(this.turno, new Error('sustituido'));
    this.elemento.replaceChildren();
  }

  // camino: {estados, simbolos, hasta}: the states of a path (null for
  // none), the symbols between them, and how many of its steps to show
  // (all when hasta is undefined); the last shown state is the current one.
  pon_camino(camino) {
    this.camino = camino;
    this.resalta();
  }

  resalta() {
    const svg = this.elemento.querySelector('figure.propia[data-estado=dibujado] svg');
    if (!svg) return;
    for (const g of svg.querySelectorAll('.en-camino, .actual')) g.classList.remove('en-camino', 'actual');
    const c = this.camino;
    if (!c) return;
    const hasta = c.hasta ?? c.estados.length - 1;
    const nodos = new Map([...svg.querySelectorAll('g.node')].map((g) => [g.querySelector('title')?.textContent, g]));
    const aristas = [...svg.querySelectorAll('g.edge')].map((g) => ({
      g, titulo: g.querySelector('title')?.textContent,
      simbolos: [...g.querySelectorAll('text')].map((t) => t.textContent).join('').split(', '),
    }));
    for (let i = 0; i <= hasta && i < c.estados.length; i++) {
      const q = c.estados[i];
      if (q === null) break;
      const nodo = nodos.get(String(q));
      nodo?.classList.add(i === hasta ? 'actual' : 'en-camino');
      const r = c.estados[i + 1];
      if (i < hasta && r !== null && r !== undefined) {
        const arista = aristas.find((a) => a.titulo === `${q}->${r}` && a.simbolos.includes(c.simbolos[i]));
        arista?.g.classList.add('en-camino');
      }
    }
  }
}

// A path as compara writes it: "0 -a-> 1 -b-> 3", "(ninguno)" for no
// state; {estados, simbolos}.
function lee_camino(texto) {
  const estados = [];
  const simbolos = [];
  const partes = texto.split(/ -(.)-> /su);
  partes.forEach((p, i) => {
    if (i % 2 === 1) simbolos.push(p);
    else estados.push(p === '(ninguno)' ? null : Number(p));
  });
  return {estados, simbolos};
}

// A stepper over the steps 0 to n - 1: previous, next, a slider and a
// label; the arrow keys, Home and End on any of them (and on the region
// itself) move too. al_cambiar(k) shows step k.
function crea_pasador(nombre, al_cambiar) {
  const caja = document.createElement('div');
  caja.className = 'pasador';
  caja.setAttribute('role', 'group');
  caja.setAttribute('aria-label', nombre);
  const anterior = boton('anterior', 'Anterior', () => pon(actual - 1));
  const siguiente = boton('siguiente', 'Siguiente', () => pon(actual + 1));
  const barra = document.createElement('input');
  barra.type = 'range';
  barra.min = 0;
  barra.step = 1;
  barra.setAttribute('aria-label', nombre);
  const rotulo = document.createElement('span');
  rotulo.className = 'rotulo-paso';
  rotulo.setAttribute('aria-live', 'polite');
  caja.append(anterior, barra, siguiente, rotulo);
  let actual = 0;
  let total = 0;
  let rotula = (k, n) => `Paso ${k + 1} de ${n}`;
  const pon = (k) => {
    k = Math.max(0, Math.min(total - 1, k));
    actual = k;
    barra.value = k;
    // A button that ends disabled would lose the focus, and the keys with
    // it: the focus goes to the slider.
    const enfocado = document.activeElement;
    anterior.disabled = k === 0;
    siguiente.disabled = k >= total - 1;
    if ((enfocado === anterior || enfocado === siguiente) && enfocado.disabled) barra.focus();
    rotulo.textContent = rotula(k, total);
    caja.dataset.paso = k;
    al_cambiar(k);
  };
  barra.addEventListener('input', () => pon(Number(barra.value)));
  caja.addEventListener('keydown', (e) => {
    if (e.target === barra) return;  // the slider moves by itself
    const destino = {ArrowRight: actual + 1, ArrowLeft: actual - 1, Home: 0, End: total - 1}[e.key];
    if (destino === undefined) return;
    e.preventDefault();
    pon(destino);
  });
  return {
    caja,
    // n steps, shown from step k; rotulos(k, n) names a step.
    empieza(n, k = 0, rotulos) {
      total = n;
      if (rotulos) rotula = rotulos;
      barra.max = Math.max(0, n - 1);
      caja.hidden = n <= 1;
      pon(k);
    },
    pon,
  };
}

// A text box with its label: {caja, area}.
function cuadro(id, etiqueta, filas, valor = '') {
  const caja = elemento('div', 'cuadro');
  const rotulo = elemento('label', '', etiqueta);
  rotulo.htmlFor = id;
  const area = elemento(filas > 1 ? 'textarea' : 'input');
  area.id = id;
  if (filas > 1) area.rows = filas;
  else area.type = 'text';
  area.spellcheck = false;
  area.autocomplete = 'off';
  area.value = valor;
  caja.append(rotulo, area);
  return {caja, area};
}

// The side a tool works on, operando(), is what the panel gives as a file
// for the core, with the drawing of its automaton numbered as compara
// numbers its states: {nombre, bytes, dibujo (dibuja's arguments), titulo,
// demasiado (a note instead of the drawing, when too large)}, or null when
// the panel has none yet.

// The comparison box: a second expression or automaton against the
// panel's; the verdict, and the distinguishing word's path highlighted in
// both drawings. operando() gives the panel's side.
function crea_comparacion(panel, id, operando) {
  const seccion = elemento('section', 'comparacion herramienta');
  seccion.append(elemento('h3', '', 'Comparar con otra expresión o autómata'));
  const {caja, area} = cuadro(id, 'Otra expresión, o un autómata (.DFA)', 4, '');
  const comparar = boton('compara', 'Comparar', () => ejecuta_comparacion());
  const veredicto = elemento('p', 'veredicto');
  veredicto.setAttribute('role', 'status');
  const texto = elemento('pre', 'texto-compara');
  const uno = new lugar_de_dibujo(panel);
  const otro = new lugar_de_dibujo(panel);
  const figuras = elemento('div', 'figuras');
  figuras.append(uno.elemento, otro.elemento);
  seccion.append(caja, elemento('div', 'acciones-herramienta'), veredicto, texto, figuras);
  seccion.querySelector('.acciones-herramienta').append(comparar);
  area.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      ejecuta_comparacion();
    }
  });
  let vez = 0;

  async function ejecuta_comparacion() {
    const esta = ++vez;
    const primero = operando_o_aviso(operando, veredicto);
    if (!primero) return;
    const bytes = codifica.encode(area.value);
    const automata = es_automata(bytes);
    const segundo = {nombre: automata ? 'otro.DFA' : 'otra.IN', bytes,
                     dibujo: automata ? ['otro.DFA'] : ['--subconjuntos', 'otra.IN'],
                     titulo: automata ? 'El otro autómata' : 'El autómata de subconjuntos de la otra expresión'};
    seccion.dataset.estado = 'en-curso';
    veredicto.textContent = 'Comparando…';
    veredicto.className = 'veredicto';
    const r = await corre_herramienta(seccion, veredicto, () => esta === vez, 'compara',
                                      [primero.nombre, segundo.nombre], primero.nombre, primero.bytes,
                                      {otros: {[segundo.nombre]: bytes}});
    if (!r) return;
    veredicto.textContent = {0: 'Equivalentes: aceptan el mismo lenguaje.',
                             1: 'No equivalentes.'}[r.estado] ?? `Estado de salida: ${r.estado}`;
    veredicto.className = 'veredicto ' + (r.estado === 0 ? 'bien' : 'mal');
    texto.textContent = r.texto;
    // The paths of the word, one line per side: "name: 0 -a-> 1, acepta".
    const caminos = {};
    for (const linea of r.texto.split('\n')) {
      for (const o of [primero, segundo]) {
        const m = linea.startsWith(o.nombre + ': ') && /^(.*), (acepta|rechaza)$/u.exec(linea.slice(o.nombre.length + 2));
        if (m) caminos[o.nombre] = lee_camino(m[1]);
      }
    }
    const dibuja = (lugar, o) => {
      if (r.estado > 1) {
        lugar.olvida();
        return;
      }
      lugar.pon_camino(caminos[o.nombre] ?? null);
      lugar.muestra(dot_de_dibuja(o.titulo, o.dibujo, o.nombre, o.bytes), o.demasiado);
    };
    dibuja(uno, primero);
    dibuja(otro, segundo);
    seccion.dataset.estado = 'hecho';
  }

  return {
    seccion,
    area,
    olvida() {
      vez++;
      deja_en_blanco(seccion, veredicto, texto);
      uno.olvida();
      otro.olvida();
    },
  };
}

// A tool's section as before any run: no state, no result, its texts empty.
function deja_en_blanco(seccion, ...textos) {
  delete seccion.dataset.estado;
  delete seccion.dataset.resultado;
  for (const t of textos) t.textContent = '';
}

// What a tool works on, the panel's result given by `operando`; null
// when there is none yet, the verdict asking for one first.
function operando_o_aviso(operando, veredicto) {
  const o = operando();
  if (!o) veredicto.textContent = 'Primero hay que tener un resultado arriba.';
  return o;
}

// A run of a tool's program, given corre_programa's own arguments, for
// its box: its result, with its status in the section's data; null when
// the run failed, the verdict saying why, or when `vigente` says a later
// run took its place.
async function corre_herramienta(seccion, veredicto, vigente, ...argumentos) {
  let r;
  try {
    r = await corre_programa(...argumentos);
  } catch (e) {
    if (!vigente()) return null;
    veredicto.textContent = e.message === 'cancelado' ? 'Cancelado.' : `Fallo interno: ${e.message}.`;
    seccion.dataset.estado = 'hecho';
    return null;
  }
  if (!vigente()) return null;
  seccion.dataset.resultado = r.estado;
  return r;
}

// The word test: the path of a word through the panel's automaton, shown
// step by step in its drawing.
function crea_prueba(panel, id, operando) {
  const seccion = elemento('section', 'prueba herramienta');
  seccion.append(elemento('h3', '', 'Probar una palabra'));
  const {caja, area} = cuadro(id, 'Palabra (& o nada: la palabra vacía)', 1, '');
  const probar = boton('prueba-boton', 'Probar', () => ejecuta_prueba());
  area.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      ejecuta_prueba();
    }
  });
  const acciones = elemento('div', 'acciones-herramienta');
  acciones.append(probar);
  const veredicto = elemento('p', 'veredicto');
  veredicto.setAttribute('role', 'status');
  const texto = elemento('pre', 'texto-prueba');
  const lugar = new lugar_de_dibujo(panel);
  let camino = null;
  const explica = elemento('p', 'explica-paso');
  const pasador = crea_pasador('Paso de la palabra', (k) => {
    lugar.pon_camino(camino && {...camino, hasta: k});
    const q = camino.estados[k];
    const leido = camino.simbolos.slice(0, k).join('');
    explica.textContent = (k === 0 ? 'Al empezar' : `Tras leer «${leido}»`) +
        (q === null ? ': ningún estado (falta la transición).' : `: estado ${q}.`);
  });
  seccion.append(caja, acciones, veredicto, texto, pasador.caja, explica, lugar.elemento);
  let vez = 0;

  async function ejecuta_prueba() {
    const esta = ++vez;
    const o = operando_o_aviso(operando, veredicto);
    if (!o) return;
    seccion.dataset.estado = 'en-curso';
    const r = await corre_herramienta(seccion, veredicto, () => esta === vez, 'compara',
                                      ['--palabra', area.value, o.nombre], o.nombre, o.bytes);
    if (!r) return;
    texto.textContent = r.texto;
    veredicto.textContent = {0: 'Aceptada.', 1: 'Rechazada.'}[r.estado] ?? `Estado de salida: ${r.estado}`;
    veredicto.className = 'veredicto ' + (r.estado === 0 ? 'bien' : 'mal');
    const primera = r.texto.split('\n')[0];
    camino = r.estado <= 1 ? lee_camino(primera) : null;
    if (camino) {
      lugar.muestra(dot_de_dibuja(o.titulo, o.dibujo, o.nombre, o.bytes), o.demasiado);
      pasador.empieza(camino.estados.length, camino.estados.length - 1,
                      (k, n) => `Paso ${k} de ${n - 1}`);
      pasador.caja.hidden = false;
    } else {
      lugar.olvida();
      pasador.caja.hidden = true;
      explica.textContent = '';
    }
    seccion.dataset.estado = 'hecho';
  }

  pasador.caja.hidden = true;
  return {
    seccion,
    area,
    olvida() {
      vez++;
      deja_en_blanco(seccion, veredicto, texto, explica);
      camino = null;
      pasador.caja.hidden = true;
      lugar.olvida();
    },
  };
}
