// The grammars panel (gomix): the nullable, FIRST and FOLLOW sets as a
// table, and gomix's report; then the computation step by step (the table
// of the sets after each step, what the step added marked, beside the
// step's text of gomix --pasos), the LL(1) table with its conflict cells
// marked and each conflict's cause beside it (gomix --tabla), and a word
// parsed with the table: its trace stepped through, and its derivation
// tree (gomix --analiza, dibuja --derivacion).
//
// The texts are gomix's own: the steps and the table come from the core
// (datos_gramatica.h) as lines of tab-separated fields, made by the same
// code as the console's texts; the trace is read from the console text of
// gomix --analiza.
'use strict';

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

function muestra_conjuntos(panel, consola, estado) {
  const tabla = panel.querySelector('.conjuntos');
  const filas = estado === 0 && consola.entero ? conjuntos_del_informe(consola.texto) : [];
  tabla.querySelector('tbody').replaceChildren(...filas.map((f) => {
    const tr = document.createElement('tr');
    for (const celda of [f.nt, f.anulable ? 'sí' : 'no', '{ ' + f.primeros.join(' ') + ' }',
      '{ ' + f.siguientes.join(' ') + ' }']) {
      const td = document.createElement('td');
      td.textContent = celda;
      tr.append(td);
    }
    return tr;
  }));
  tabla.hidden = filas.length === 0;
}

// --- The data of the core (datos_gramatica.h).

// {columnas, filas, pasos: [{texto, filas}], sin_tablas, predicciones,
// tabla, celdas, conflictos, mas_conflictos, veredicto, omitidos}.
function lee_datos(texto) {
  const d = {columnas: [], filas: [], pasos: [], sin_tablas: false, predicciones: '', tabla: '', celdas: new Map(),
             entradas: null, conflictos: [], mas_conflictos: 0, veredicto: '', omitidos: {}};
  for (const linea of texto.split('\n')) {
    const campos = linea.split('\t');
    const paso = d.pasos[d.pasos.length - 1];
    switch (campos[0]) {
      case 'G':
        d.columnas = [...campos[1], '$'];
        d.filas = [...campos[2]];
        break;
      case 'P': d.pasos.push({texto: '', filas: []}); break;
      case 'T': paso.texto += campos[1] + '\n'; break;
      case 'F':
        paso.filas.push({nt: campos[1], anulable: campos[2] === '1', anulable_nuevo: campos[3] === '1',
                         hechos: campos[4] === '1', primeros: [...campos[5]], primeros_nuevos: [...campos[6]],
                         siguientes: [...campos[7]], siguientes_nuevos: [...campos[8]]});
        break;
      case 'Q': d.sin_tablas = true; break;
      case 'R': d.predicciones += campos[1] + '\n'; break;
      case 'L': d.tabla += campos[1] + '\n'; break;
      case 'C': {
        const clave = `${campos[1]} ${campos[2]}`;
        if (!d.celdas.has(clave)) d.celdas.set(clave, []);
        d.celdas.get(clave).push(campos[3]);
        break;
      }
      case 'E': d.entradas = Number(campos[1]); break;
      case 'K': d.conflictos.push({fila: Number(campos[1]), columna: Number(campos[2]), lineas: campos.slice(3, 5)}); break;
      case 'N': d.mas_conflictos = Number(campos[1]); break;
      case 'V': d.veredicto += campos[1]; break;
      case 'X': d.omitidos[campos[1]] = Number(campos[2]); break;
      default: break;
    }
  }
  return d;
}

// "{ a b $ }" with the elements in `nuevos` marked.
function conjunto_marcado(elementos, nuevos) {
  const td = elemento('td');
  td.append('{ ');
  for (const x of elementos) {
    if (nuevos.includes(x)) td.append(elemento('mark', 'nuevo', x));
    else td.append(x);
    td.append(' ');
  }
  td.append('}');
  return td;
}

// The phase a step belongs to, by the heading of the step that began it:
// 0 nullable, 1 FIRST, 2 FOLLOW's collection, 3 FOLLOW's completion.
function fases_de(pasos) {
  let fase = -1;
  return pasos.map((p) => {
    if (!p.texto.startsWith('  ')) fase++;
    return fase;
  });
}

// The console text of the steps, as gomix --pasos writes it after the
// report: a blank line before each phase.
function texto_de_los_pasos(pasos) {
  return 'Paso a paso:\n' + pasos.map((p) => (p.texto.startsWith('  ') ? '' : '\n') + p.texto).join('');
}

// A section of the panel, hidden until it has something to show, and its
// heading: the title, then in small type the console command it shows.
function seccion_titulada(clase, id_titulo, titulo, orden) {
  const seccion = elemento('section', clase);
  seccion.hidden = true;
  seccion.setAttribute('aria-labelledby', id_titulo);
  const encabezado = elemento('h3', '', `${titulo} `);
  encabezado.id = id_titulo;
  encabezado.append(Object.assign(elemento('small'), {innerHTML: `(<code>${orden}</code>)`}));
  return {seccion, titulo: encabezado};
}

// --- Step by step.

function prepara_pasos_gramatica(panel) {
  const {seccion, titulo} = seccion_titulada('pasos-gramatica', 'titulo-pasos-gramatica', 'Paso a paso', 'gomix --pasos');
  const nota = elemento('p', 'nota-pasos-gramatica');
  const pasador = crea_pasador('Paso del cálculo', (k) => muestra_paso_gramatica(panel, k));
  const fase = elemento('p', 'fase-paso');
  const tabla = elemento('table', 'tabla-paso');
  tabla.innerHTML = '<caption>Los conjuntos tras el paso; <mark class="nuevo">marcado</mark>, lo que añade</caption>' +
      '<thead><tr><th scope="col">No terminal</th><th scope="col">Anulable</th><th scope="col">First</th>' +
      '<th scope="col">Follow</th></tr></thead><tbody></tbody>';
  const texto = elemento('pre', 'texto-paso-gramatica');
  texto.tabIndex = 0;
  texto.setAttribute('aria-label', 'Texto del paso');
  const vista = elemento('div', 'vista-paso-gramatica');
  vista.append(tabla, texto);
  const entero = elemento('details', 'pasos-enteros-gramatica');
  entero.append(elemento('summary', '', 'Todos los pasos, tal como los escribe gomix --pasos'),
                elemento('pre', 'texto-pasos-gramatica'));
  seccion.append(titulo, nota, pasador.caja, fase, vista, entero);
  // The arrow keys, Home and End move the steps from the step's text and
  // table too.
  vista.addEventListener('keydown', (e) => {
    const p = Number(pasador.caja.dataset.paso);
    const destino = {ArrowRight: p + 1, ArrowLeft: p - 1, Home: 0, End: Infinity}[e.key];
    if (destino === undefined) return;
    e.preventDefault();
    pasador.pon(destino);
  });
  return {seccion, nota, pasador, fase, tabla, texto, entero};
}

function muestra_paso_gramatica(panel, k) {
  const p = panel.piezas_gramatica.pasos;
  const d = panel.datos;
  const paso = d?.pasos[k];
  if (!paso) return;
  const fases = panel.fases;
  const encabezado = d.pasos[fases.lastIndexOf(fases[k] - 1) + 1]?.texto.split('\n')[0] ?? '';
  p.fase.textContent = `Fase: ${encabezado.replace(/:$/u, '')}`;
  p.texto.textContent = paso.texto;
  p.tabla.hidden = paso.filas.length === 0;
  p.tabla.querySelector('tbody').replaceChildren(...paso.filas.map((f) => {
    const tr = elemento('tr');
    if (f.anulable_nuevo || f.primeros_nuevos.length > 0 || f.siguientes_nuevos.length > 0) tr.className = 'cambia';
    tr.append(elemento('th', '', f.nt));
    tr.lastChild.scope = 'row';
    const anulable = elemento('td');
    if (f.anulable_nuevo) anulable.append(elemento('mark', 'nuevo', 'sí'));
    else anulable.textContent = f.anulable ? 'sí' : 'no';
    const pendiente = () => Object.assign(elemento('td', 'pendiente', '—'), {title: 'Aún sin calcular'});
    tr.append(anulable, f.hechos ? conjunto_marcado(f.primeros, f.primeros_nuevos) : pendiente(),
              fases[k] >= 2 ? conjunto_marcado(f.siguientes, f.siguientes_nuevos) : pendiente());
    return tr;
  }));
}

function muestra_pasos_gramatica(panel, d) {
  const p = panel.piezas_gramatica.pasos;
  p.seccion.hidden = !d || (d.pasos.length === 0 && d.omitidos.pasos === undefined);
  if (p.seccion.hidden) return;
  panel.fases = fases_de(d.pasos);
  if (d.omitidos.pasos !== undefined) {
    p.nota.textContent = `El texto de los pasos ocupa ${tamano(d.omitidos.pasos)}, más de lo que la página ` +
        'puede mostrar: use gomix --pasos en la consola.';
  } else if (d.sin_tablas) {
    p.nota.textContent = `Son ${d.pasos.length.toLocaleString('es')} pasos de ${d.filas.length} no terminales: ` +
        'la página da el texto de cada paso, sin la tabla.';
  }
  p.nota.hidden = d.omitidos.pasos === undefined && !d.sin_tablas;
  p.entero.querySelector('pre').textContent = d.pasos.length > 0 ? texto_de_los_pasos(d.pasos) : '';
  p.pasador.empieza(d.pasos.length, 0);
  p.pasador.caja.hidden = d.pasos.length === 0;
}

// --- The LL(1) table.

function prepara_ll1(panel) {
  const {seccion, titulo} = seccion_titulada('ll1', 'titulo-ll1', 'Tabla LL(1)', 'gomix --tabla');
  const veredicto = elemento('p', 'veredicto-ll1');
  const marco = elemento('div', 'marco-ll1');
  marco.tabIndex = 0;
  marco.setAttribute('role', 'region');
  marco.setAttribute('aria-label', 'Tabla LL(1)');
  const nota = elemento('p', 'nota-ll1');
  const conflictos = elemento('div', 'conflictos-ll1');
  const cuerpo = elemento('div', 'cuerpo-ll1');
  cuerpo.append(marco, conflictos);
  const predicciones = elemento('pre', 'predicciones');
  const texto = elemento('details', 'texto-ll1');
  texto.append(elemento('summary', '', 'La tabla tal como la escribe gomix --tabla'), elemento('pre', 'texto-tabla-ll1'));
  seccion.append(titulo, veredicto, cuerpo, nota, predicciones, texto);
  return {seccion, veredicto, marco, nota, conflictos, predicciones, texto};
}

// Cells shown as a table at most; a larger table is given by its text.
const MAXIMO_CELDAS_LL1 = 4000;

function muestra_ll1(panel, d) {
  const p = panel.piezas_gramatica.ll1;
  p.seccion.hidden = !d;
  if (!d) return;
  p.veredicto.textContent = d.veredicto;
  p.veredicto.className = 'veredicto-ll1 ' + (d.conflictos.length === 0 && d.mas_conflictos === 0 ? 'bien' : 'mal');
  // The conflicts, numbered, each beside the table with its cause; its
  // cell is marked with its number.
  const por_celda = new Map(d.conflictos.map((k, i) => [`${k.fila} ${k.columna}`, i]));
  const lista = elemento('ol');
  d.conflictos.forEach((k, i) => {
    const li = elemento('li');
    li.id = `conflicto-ll1-${i + 1}`;
    li.append(elemento('code', 'celda-conflicto', k.lineas[0]), elemento('span', 'causa', k.lineas[1].trim()));
    lista.append(li);
  });
  const titulo = elemento('h4', '', d.conflictos.length === 0 ? 'Conflictos: ninguno.' : 'Conflictos');
  p.conflictos.replaceChildren(titulo, ...(d.conflictos.length ? [lista] : []));
  if (d.mas_conflictos > 0) {
    p.conflictos.append(elemento('p', 'mas-conflictos',
                              `… y ${d.mas_conflictos.toLocaleString('es')} conflictos más: use gomix --tabla en la consola.`));
  }
  const celdas = d.filas.length * d.columnas.length;
  const con_tabla = d.entradas === null && celdas <= MAXIMO_CELDAS_LL1;
  p.marco.hidden = !con_tabla;
  p.nota.hidden = con_tabla;
  p.nota.textContent = `La tabla tiene ${celdas.toLocaleString('es')} casillas, más de las que la página dibuja: ` +
      'la da su texto, abajo.';
  if (con_tabla) {
    const tabla = elemento('table', 'tabla-ll1');
    const cabecera = elemento('tr');
    cabecera.append(Object.assign(elemento('th', 'esquina'), {innerHTML: '<span class="sr">No terminal</span>'}));
    for (const c of d.columnas) cabecera.append(Object.assign(elemento('th', '', c), {scope: 'col'}));
    tabla.append(elemento('caption', '', 'M[A, a]: las alternativas que se eligen con A en la cima de la pila y a en la entrada'));
    tabla.append(elemento('thead'), elemento('tbody'));
    tabla.tHead.append(cabecera);
    d.filas.forEach((a, f) => {
      const tr = elemento('tr');
      tr.append(Object.assign(elemento('th', '', a), {scope: 'row'}));
      d.columnas.forEach((_, c) => {
        const td = elemento('td');
        for (const alternativa of d.celdas.get(`${f} ${c}`) ?? []) td.append(elemento('span', 'alternativa', alternativa));
        const k = por_celda.get(`${f} ${c}`);
        if (k !== undefined) {
          td.className = 'conflicto';
          const llamada = elemento('a', 'llamada', String(k + 1));
          llamada.href = `#conflicto-ll1-${k + 1}`;
          llamada.setAttribute('aria-label', `conflicto ${k + 1}`);
          td.prepend(llamada);
          td.setAttribute('aria-describedby', `conflicto-ll1-${k + 1}`);
        }
        tr.append(td);
      });
      tabla.tBodies[0].append(tr);
    });
    p.marco.replaceChildren(tabla);
  } else {
    p.marco.replaceChildren();
  }
  const omitido = (que, nombre) => (d.omitidos[que] === undefined ? null
    : `El texto de ${nombre} ocupa ${tamano(d.omitidos[que])}, más de lo que la página muestra: use gomix --tabla.`);
  p.predicciones.textContent = omitido('predicciones', 'las predicciones') ?? d.predicciones;
  p.texto.querySelector('pre').textContent = omitido('tabla', 'la tabla') ?? d.tabla;
  p.texto.open = !con_tabla;
}

// --- A word, parsed.

// Symbols of a word traced at most in the page: the trace grows with the
// square of the word. A longer word is parsed without it, and not drawn.
const MAXIMO_PALABRA_CON_TRAZA = 500;

// The console text of gomix --analiza, read: {traza: [{pila, entrada,
// accion}], antes, despues}: the trace's steps, the text before the trace
// and the text after it (the error and the verdict). A step's stack and
// input hold no blank (no symbol is one): the line is the stack, blanks,
// the input, two blanks and the action.
function lee_analisis(texto) {
  const lineas = texto.split('\n');
  const cabecera = lineas.findIndex((l) => l.startsWith('Traza ('));
  if (cabecera < 0) return {traza: [], antes: texto, despues: ''};
  const traza = [];
  let i = cabecera + 2;  // past the heading of the columns
  for (; i < lineas.length && lineas[i] !== ''; i++) {
    const m = /^([^ ]+) +([^ ]+) {2}(.*)$/u.exec(lineas[i]);
    if (!m) break;
    traza.push({pila: m[1], entrada: m[2], accion: m[3]});
  }
  return {traza, antes: lineas.slice(0, cabecera).join('\n'), despues: lineas.slice(i + 1).join('\n'),
          cabecera: lineas[cabecera]};
}

// For each step of an accepted word's trace, the tree's node on top of the
// stack and how many nodes exist before the step: dibuja numbers the nodes
// as the parse makes them, the children of each expansion one after the
// other.
function nodos_de_la_traza(traza) {
  const pila = [0];
  let hechos = 1;
  return traza.map((paso) => {
    const visto = {nodo: pila[pila.length - 1] ?? null, hechos};
    const expande = /^expandir . -> (.*)$/u.exec(paso.accion);
    if (expande) {
      const simbolos = expande[1].split(' ');
      pila.pop();
      const hijos = simbolos.map((_, j) => hechos + j);
      hechos += simbolos.length;
      if (expande[1] !== 'ε') pila.push(...hijos.reverse());
    } else if (paso.accion.startsWith('emparejar')) {
      pila.pop();
    }
    return visto;
  });
}

function prepara_palabra(panel) {
  const {seccion, titulo} = seccion_titulada('palabra-gramatica', 'titulo-palabra-gramatica', 'Analizar una palabra',
                                             'gomix --analiza');
  const caja = elemento('div', 'cuadro');
  const rotulo = elemento('label', '', 'Palabra: sus terminales uno tras otro (los blancos no cuentan)');
  rotulo.htmlFor = 'palabra-gramatica';
  const area = elemento('input');
  Object.assign(area, {id: 'palabra-gramatica', type: 'text', spellcheck: false, autocomplete: 'off'});
  area.placeholder = 'por ejemplo i+i*i';
  const analizar = boton('analiza-palabra', 'Analizar', () => analiza_palabra(panel));
  area.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    analiza_palabra(panel);
  });
  const fila = elemento('div', 'fila-palabra');
  fila.append(area, analizar);
  caja.append(rotulo, fila);
  const estado = elemento('p', 'estado-palabra');
  estado.setAttribute('role', 'status');
  const nota = elemento('p', 'nota-palabra');
  nota.hidden = true;
  const pasador = crea_pasador('Paso de la traza', (k) => muestra_paso_traza(panel, k));
  const marco = elemento('div', 'marco-traza');
  const traza = elemento('table', 'traza');
  traza.innerHTML = '<caption></caption><thead><tr><th scope="col">Paso</th><th scope="col">Pila</th>' +
      '<th scope="col">Entrada</th><th scope="col">Acción</th></tr></thead><tbody></tbody>';
  marco.append(traza);
  // The arrow keys, Home and End move the steps from the trace too.
  marco.tabIndex = 0;
  marco.setAttribute('role', 'region');
  marco.setAttribute('aria-label', 'Traza');
  marco.addEventListener('keydown', (e) => {
    const p = Number(pasador.caja.dataset.paso);
    const destino = {ArrowDown: p + 1, ArrowUp: p - 1, ArrowRight: p + 1, ArrowLeft: p - 1, Home: 0,
                     End: Infinity}[e.key];
    if (destino === undefined) return;
    e.preventDefault();
    pasador.pon(destino);
  });
  const resultado = elemento('pre', 'resultado-palabra');
  const texto = elemento('details', 'texto-analiza');
  texto.append(elemento('summary', '', 'El texto tal como lo escribe gomix --analiza'), elemento('pre', 'texto-analiza'));
  const dibujos = elemento('div', 'dibujos');
  // The trace beside the tree on a wide screen.
  const lado = elemento('div', 'traza-y-arbol');
  const izquierda = elemento('div');
  izquierda.append(marco, resultado, texto);
  lado.append(izquierda, dibujos);
  seccion.append(titulo, caja, estado, nota, pasador.caja, lado);
  return {seccion, area, estado, nota, pasador, marco, traza, resultado, texto, dibujos};
}

function muestra_paso_traza(panel, k) {
  const p = panel.piezas_gramatica.palabra;
  const a = panel.analisis;
  if (!a) return;
  const filas = p.traza.tBodies[0].rows;
  for (let i = 0; i < filas.length; i++) {
    filas[i].hidden = i > k;
    if (i === k) filas[i].setAttribute('aria-current', 'step');
    else filas[i].removeAttribute('aria-current');
  }
  p.seccion.dataset.paso = k;
  resalta_arbol(panel);
}

// In the tree, the node on top of the stack at the current step stands
// out, and the nodes the parse has not made yet are faint.
function resalta_arbol(panel) {
  const p = panel.piezas_gramatica.palabra;
  const a = panel.analisis;
  const svg = p.dibujos.querySelector('figure[data-estado=dibujado] svg');
  if (!svg || !a?.nodos) return;
  const k = Number(p.pasador.caja.dataset.paso);
  const {nodo, hechos} = a.nodos[k] ?? {nodo: null, hechos: Infinity};
  const ultimo = k === a.traza.length - 1;
  for (const g of svg.querySelectorAll('g.node')) {
    const n = Number(g.querySelector('title')?.textContent);
    g.classList.toggle('actual', !ultimo && n === nodo);
    g.classList.toggle('futuro', !ultimo && n >= hechos);
  }
  for (const g of svg.querySelectorAll('g.edge')) {
    const destino = Number(g.querySelector('title')?.textContent.split('->')[1]);
    g.classList.toggle('futuro', !ultimo && destino >= hechos);
  }
}

function olvida_palabra(panel) {
  const p = panel.piezas_gramatica.palabra;
  panel.vez_palabra = (panel.vez_palabra ?? 0) + 1;
  panel.analisis = null;
  delete p.seccion.dataset.estado;
  delete p.seccion.dataset.resultado;
  p.estado.textContent = '';
  p.nota.hidden = true;
  p.pasador.caja.hidden = true;
  p.marco.hidden = true;
  p.resultado.textContent = '';
  p.texto.hidden = true;
  panel.dibujantes?.[0]?.termina(new Error('sustituido'));
  p.dibujos.replaceChildren();
}

async function analiza_palabra(panel) {
  const p = panel.piezas_gramatica.palabra;
  const bytes = panel.bytes_datos;
  if (!bytes) return;
  olvida_palabra(panel);
  const esta = panel.vez_palabra;
  const palabra = p.area.value;
  panel.palabra_analizada = true;
  const simbolos = [...palabra].filter((c) => !/^[ \t\r\n\f\v]$/u.test(c) && c !== 'ε').length;
  const con_traza = simbolos <= MAXIMO_PALABRA_CON_TRAZA;
  const argumentos = [...(con_traza ? [] : ['--sin-traza']), '--analiza', palabra, 'gramatica.GRA'];
  p.seccion.dataset.estado = 'en-curso';
  p.estado.textContent = 'Analizando…';
  p.estado.className = 'estado-palabra espera';
  let r;
  try {
    r = await nucleo.pide({tarea: 'corre', programa: 'gomix', argumentos, entrada: 'gramatica.GRA', bytes, salida: ''});
  } catch (e) {
    if (panel.vez_palabra !== esta) return;
    p.estado.textContent = e.message === 'cancelado' ? 'Cancelado.' : `Fallo interno: ${e.message}.`;
    p.estado.className = 'estado-palabra mal';
    p.seccion.dataset.estado = 'hecho';
    return;
  }
  if (panel.vez_palabra !== esta) return;
  const veredicto = {0: 'aceptada', 1: 'rechazada', 2: 'la gramática no es LL(1)',
                     3: 'la palabra tiene un símbolo que no es terminal'}[r.estado];
  p.estado.textContent = `Estado de salida: ${r.estado}` + (veredicto ? ` (${veredicto})` : '');
  p.estado.className = 'estado-palabra ' + (r.estado === 0 ? 'bien' : 'mal');
  p.seccion.dataset.resultado = r.estado;
  p.nota.hidden = con_traza;
  p.nota.textContent = `La palabra tiene ${simbolos.toLocaleString('es')} símbolos: la página la analiza sin traza ` +
      `ni árbol a partir de ${MAXIMO_PALABRA_CON_TRAZA} (en la consola, gomix --analiza da la traza de cualquiera).`;
  const a = lee_analisis(r.texto);
  panel.analisis = a;
  p.texto.hidden = false;
  p.texto.querySelector('pre').textContent = r.texto;
  p.resultado.textContent = a.traza.length > 0 ? a.despues : a.antes;
  p.marco.hidden = a.traza.length === 0;
  p.traza.caption.textContent = a.cabecera?.replace(/:$/u, '') ?? '';
  p.traza.tBodies[0].replaceChildren(...a.traza.map((paso, i) => {
    const tr = elemento('tr');
    tr.append(elemento('td', 'numero', String(i + 1)), elemento('td', 'pila', paso.pila), elemento('td', 'entrada', paso.entrada),
              elemento('td', 'accion', paso.accion));
    if (paso.accion === 'error') tr.className = 'error';
    return tr;
  }));
  if (r.estado === 0 && con_traza) a.nodos = nodos_de_la_traza(a.traza);
  p.pasador.empieza(a.traza.length, a.traza.length - 1);
  p.pasador.caja.hidden = a.traza.length <= 1;
  p.seccion.dataset.estado = 'hecho';
  if (r.estado === 0 && con_traza) await dibuja_arbol(panel, bytes, palabra, esta);
}

async function dibuja_arbol(panel, bytes, palabra, esta) {
  const p = panel.piezas_gramatica.palabra;
  const vigente = () => panel.vez_palabra === esta;
  p.seccion.dataset.dibujo = 'en-curso';
  let dibujo;
  try {
    dibujo = await nucleo.pide({tarea: 'arbol', bytes, palabra});
  } catch {
    if (vigente()) p.dibujos.replaceChildren(aviso('No se pudo preparar el dibujo.'));
    p.seccion.dataset.dibujo = 'hecho';
    return;
  }
  if (!vigente()) return;
  const forma = {limite: ajustes_dibujo.limites.arboles, palabras: ['nodos', 'ramas']};
  const figura = figura_de(panel, 0, dibujo, forma, vigente);
  new MutationObserver(() => {
    resalta_arbol(panel);
    if (figura.dataset.estado !== 'dibujando') p.seccion.dataset.dibujo = 'hecho';
  }).observe(figura, {attributes: true, attributeFilter: ['data-estado']});
  p.dibujos.replaceChildren(figura);
  resalta_arbol(panel);
  if (figura.dataset.estado !== 'dibujando') p.seccion.dataset.dibujo = 'hecho';
}

paneles.gramaticas = {
  prepara(panel) {
    const pasos = prepara_pasos_gramatica(panel);
    const ll1 = prepara_ll1(panel);
    const palabra = prepara_palabra(panel);
    // Below the input and the sets, across the whole panel: the steps,
    // the table and the word.
    const vista = elemento('div', 'vista-gramatica');
    vista.append(pasos.seccion, ll1.seccion, palabra.seccion);
    panel.append(vista);
    panel.piezas_gramatica = {vista, pasos, ll1, palabra};
  },
  // Like the rest of the result, they stay in sight, dimmed and out of
  // reach, while another grammar's run is on its way.
  caduca(panel) {
    panel.piezas_gramatica.vista.inert = true;
    panel.piezas_gramatica.vista.dataset.vigente = 'no';
  },
  muestra(panel, r) {
    muestra_texto(panel.querySelector('.consola'), r.consola, 'informe.txt');
    muestra_conjuntos(panel, r.consola, r.estado);
    panel.piezas_gramatica.vista.inert = false;
    delete panel.piezas_gramatica.vista.dataset.vigente;
    const d = r.datos ? lee_datos(r.datos) : null;
    panel.datos = d;
    panel.bytes_datos = d ? panel.bytes_corrida : null;
    muestra_pasos_gramatica(panel, d);
    muestra_ll1(panel, d);
    olvida_palabra(panel);
    panel.piezas_gramatica.palabra.seccion.hidden = !d;
    // A word analysed before is analysed again with the new grammar.
    if (d && panel.palabra_analizada && panel.piezas_gramatica.palabra.area.value !== '') analiza_palabra(panel);
  },
};
