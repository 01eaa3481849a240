// The automata panel (minimizar): its console text, the minimal automaton
// with its download in either encoding, and the drawings of the automaton
// with its classes and of the minimal one. Below, the steps of the
// refinement (minimizar --pasos), one pass at a time beside its drawing
// (dibuja --pasada), the comparison with another automaton or expression,
// and the word test.
'use strict';

function muestra_minimo(panel, r) {
  panel.querySelector('.salida').hidden = !r.formas;  // no output file: nothing to show or download
  const boton = panel.querySelector('.descarga-boton');
  boton.disabled = !r.formas;
  panel.formas = r.formas;
  if (!r.formas) {
    const minimo = panel.querySelector('.minimo');
    minimo.textContent = '';
    minimo.nextElementSibling?.classList.contains('corte') && minimo.nextElementSibling.remove();
    return;
  }
  muestra_texto(panel.querySelector('.minimo'), r.minimo, 'minimo.DFA');
  // The form minimizar wrote, which it chooses by how it read its input,
  // is said and chosen first.
  const [cp437, utf8] = panel.querySelectorAll('.descarga label');
  cp437.querySelector('.como-minimizar').hidden = r.en_utf8;
  utf8.querySelector('.como-minimizar').hidden = !r.en_utf8;
  (r.en_utf8 ? utf8 : cp437).querySelector('input').checked = true;
}

function descarga_minimo(panel) {
  const utf8 = panel.querySelector('input[name=codificacion]:checked').value === 'utf8';
  descarga_fichero(utf8 ? panel.formas.utf8 : panel.formas.cp437, 'minimo.DFA');
}

// The text of minimizar --pasos cut into its steps: the initial partition
// and each pass, the last one with the final partition and the states of
// the minimal automaton. The pieces put together are the whole text.
function pasos_del_texto(texto) {
  const trozos = texto.split(/(?=^Pasada \d+:)/mu);
  return trozos.filter((t) => t !== '');
}

// The blocks of a step as its text gives them ("Resultado: {2}, {0, 1}"
// in full), or null when the text gives only what changed.
function bloques_del_paso(trozo) {
  const linea = /^(?:Partición inicial|  Resultado): (.*)$/mu.exec(trozo)?.[1];
  if (linea === undefined) return null;
  const bloques = linea.match(/\{[^}]*\}/gu);
  return bloques ? bloques.length : 0;
}

// Bytes of an automaton above which its steps are run only when asked.
const MAXIMO_PASOS_SOLOS = 256 * 1024;

function prepara_pasos(panel) {
  const seccion = elemento('section', 'pasos');
  seccion.setAttribute('aria-labelledby', 'titulo-pasos');
  seccion.hidden = true;
  const titulo = elemento('h2', '', 'Pasos ');
  titulo.id = 'titulo-pasos';
  titulo.append(Object.assign(elemento('small'), {innerHTML: '(<code>minimizar --pasos</code>)'}));
  const nota = elemento('p', 'nota-pasos');
  const pasador = crea_pasador('Paso del refinado', (k) => muestra_paso(panel, k));
  const vista = elemento('div', 'vista-paso');
  const texto = elemento('pre', 'texto-paso');
  texto.tabIndex = 0;
  const lugar = new lugar_de_dibujo(panel, 'dibujo-paso');
  vista.append(texto, lugar.elemento);
  const entero = elemento('details', 'pasos-enteros');
  entero.append(elemento('summary', '', 'Todos los pasos, tal como los escribe minimizar --pasos'),
                elemento('pre', 'texto-pasos'));
  seccion.append(titulo, nota, pasador.caja, vista, entero);
  // The keys move the steps from the text of the step too.
  texto.addEventListener('keydown', (e) => {
    const destino = {ArrowRight: 1, ArrowLeft: -1}[e.key];
    if (destino === undefined) return;
    e.preventDefault();
    pasador.pon(Number(pasador.caja.dataset.paso) + destino);
  });
  const operando = () => panel.bytes_pasos && {
    nombre: 'automata.DFA', bytes: panel.bytes_pasos, dibujo: ['automata.DFA'], titulo: 'El autómata',
    demasiado: panel.dibujable_pasos ? undefined : 'Sin dibujo: el autómata es demasiado grande para dibujarlo.',
  };
  const comparacion = crea_comparacion(panel, 'otro-automata', operando);
  comparacion.area.value = '(a|b)*ab';
  const prueba = crea_prueba(panel, 'palabra-automata', operando);
  prueba.area.value = 'abab';
  const herramientas = elemento('div', 'herramientas');
  herramientas.append(comparacion.seccion, prueba.seccion);
  herramientas.hidden = true;
  panel.append(seccion, herramientas);
  panel.piezas_pasos = {seccion, nota, pasador, texto, lugar, entero, herramientas, comparacion, prueba, pasos: []};
}

// Shows step k: its text, its lines of splits and of states that leave
// marked, and its drawing.
function muestra_paso(panel, k) {
  const p = panel.piezas_pasos;
  const trozo = p.pasos[k] ?? '';
  p.texto.replaceChildren(...trozo.split(/(?<=\n)/u).map((linea) => {
    const clase = / -> /u.test(linea) ? 'divide' : /^ +sale /u.test(linea) || /no queda ningún estado/u.test(linea)
      ? 'sale' : '';
    if (!clase) return linea;
    const marca = elemento('span', clase, linea);
    return marca;
  }));
  p.seccion.dataset.paso = k;
  p.seccion.dataset.bloques = bloques_del_paso(trozo) ?? '';
  if (!panel.dibujable_pasos) {
    p.lugar.muestra(null, 'Sin dibujo: el autómata es demasiado grande para dibujarlo; los pasos, solo en texto.');
    return;
  }
  p.dibujos ??= new Map();
  if (!p.dibujos.has(k)) {
    p.dibujos.set(k, dot_de_dibuja(k === 0 ? 'La partición inicial' : `La partición tras la pasada ${k}`,
                                   ['--pasada', String(k), 'automata.DFA'], 'automata.DFA', panel.bytes_pasos));
  }
  p.lugar.muestra(p.dibujos.get(k));
}

// Runs minimizar --pasos on the automaton just minimized, and shows its
// first step.
async function corre_pasos(panel, r) {
  const p = panel.piezas_pasos;
  const esta = (panel.vez_pasos ?? 0) + 1;
  panel.vez_pasos = esta;
  p.dibujos = new Map();
  p.comparacion.olvida();
  p.prueba.olvida();
  p.herramientas.hidden = r.estado === 253 || r.estado === 254;
  panel.bytes_pasos = panel.bytes_corrida;
  panel.dibujable_pasos = r.dibujable;
  if (r.estado === 253 || r.estado === 254) {  // no automaton read: no steps
    p.seccion.hidden = true;
    p.lugar.olvida();
    return;
  }
  // A large automaton's steps take a second run as long as the first:
  // they are offered rather than run at once.
  if (panel.bytes_corrida.length > MAXIMO_PASOS_SOLOS && !p.pedidos) {
    p.seccion.hidden = false;
    p.nota.replaceChildren(`El autómata ocupa ${tamano(panel.bytes_corrida.length)}: sus pasos no se calculan solos. `,
                           boton('pide-pasos', 'Calcular los pasos', () => {
                             p.pedidos = true;
                             corre_pasos(panel, r);
                           }));
    p.pasador.caja.hidden = true;
    p.texto.replaceChildren();
    p.lugar.olvida();
    p.entero.hidden = true;
    p.seccion.dataset.estado = 'hecho';
    return;
  }
  p.pedidos = false;
  p.entero.hidden = false;
  p.seccion.dataset.estado = 'en-curso';
  let pasos;
  try {
    pasos = await corre_programa('minimizar', ['--pasos', 'automata.DFA', 'minimo.DFA'], 'automata.DFA',
                                 panel.bytes_corrida, {salida: 'minimo.DFA', pagina: true});
  } catch {
    if (panel.vez_pasos !== esta) return;
    p.seccion.hidden = true;
    p.seccion.dataset.estado = 'hecho';
    return;
  }
  if (panel.vez_pasos !== esta) return;
  p.seccion.hidden = false;
  muestra_texto(p.entero.querySelector('pre'), pasos.consola, 'pasos.txt');
  p.pasos = pasos_del_texto(pasos.consola.texto);
  const n = p.pasos.length;
  p.nota.textContent = pasos.consola.entero
    ? `${n === 1 ? 'Un paso' : `${n} pasos`}: la partición inicial y cada pasada del refinado.`
    : 'El texto de los pasos es más largo de lo que la página muestra: se ven los pasos de su principio.';
  p.pasador.empieza(n, 0, (k, total) => (k === 0 ? `Partición inicial (paso 1 de ${total})`
    : `Pasada ${k} (paso ${k + 1} de ${total})`));
  p.pasador.caja.hidden = false;
  p.seccion.dataset.pasos = n;
  p.seccion.dataset.estado = 'hecho';
}

paneles.automatas = {
  prepara(panel) {
    panel.querySelector('.descarga-boton').addEventListener('click', () => descarga_minimo(panel));
    prepara_pasos(panel);
  },
  muestra(panel, r) {
    muestra_texto(panel.querySelector('.consola'), r.consola, 'informe.txt');
    muestra_minimo(panel, r);
    corre_pasos(panel, r);
  },
  // A run that is not current may not be downloaded as if it were.
  caduca(panel) {
    panel.querySelector('.descarga-boton').disabled = true;
  },
  dibujos(panel, r) {
    if (r.estado !== 0) return null;
    if (!r.dibujable) return {aviso: 'Sin dibujos: el autómata es demasiado grande para dibujarlo.'};
    return {bytes: panel.bytes_corrida, minimo: r.fichero, limite: ajustes_dibujo.limites.automata,
            palabras: ['estados', 'transiciones']};
  },
};
