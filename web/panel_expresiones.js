// The expressions panel (tulvo): the expressions with the place of each
// error marked, tulvo's report without its key prompts (the console text
// as tulvo writes it behind a toggle), and the trees' drawing. Below, the
// construction of one expression's automata (construye, then minimizar):
// Thompson's automaton, the subset table, the deterministic and the
// minimal automata, drawn, with their .DFA files; the comparison with
// another expression or automaton, and the word test.
'use strict';

// Characters of an expression shown in the list: a longer one is shown by
// its start and, when its error lies beyond, the stretch around the error.
const LARGO_MARCADO = 400;

const aviso_de_tulvo = /(^|\n)Pulsa una tecla para continuar\.\.\.\n/g;

// tulvo's report as the page shows it: the page never waits for a key, so
// the prompts go, and the separator after an error message, which the
// console writes right after the position, gets a line of its own.
function informe_sin_avisos(texto) {
  return texto.replace(aviso_de_tulvo, '$1').replace(/(\tError en la posici\u00f3n \d+)-/g, '$1\n-');
}

// Part of an expression, [desde, hasta), as text; "…" where it is cut.
function trozo_de(expresion, desde, hasta) {
  return (desde > 0 ? '…' : '') + expresion.slice(desde, hasta) + (hasta < expresion.length ? '…' : '');
}

function muestra_expresiones(panel, lista, total) {
  const marcas = panel.querySelector('.marcas');
  const items = lista.map(({expresion, error}) => {
    const li = document.createElement('li');
    const codigo = document.createElement('code');
    const largo = expresion.length;
    if (error === 0) {
      codigo.textContent = largo > LARGO_MARCADO ? trozo_de(expresion, 0, LARGO_MARCADO) : expresion;
      li.append(codigo, ' correcta');
    } else {
      // The stretch shown keeps the error's place in sight.
      const desde = largo > LARGO_MARCADO ? Math.max(0, Math.min(error - LARGO_MARCADO / 2, largo - LARGO_MARCADO)) : 0;
      const hasta = Math.min(largo, desde + LARGO_MARCADO);
      const marca = document.createElement('mark');
      marca.textContent = expresion.charAt(error - 1) || ' ';
      if (error > largo) marca.className = 'fin';
      const antes = (desde > 0 ? '…' : '') + expresion.slice(desde, error - 1);
      const despues = expresion.slice(error, hasta) + (hasta < largo ? '…' : '');
      codigo.append(antes, marca, despues);
      li.className = 'error';
      li.append(codigo, ` error en la posición ${error}`);
    }
    if (largo > LARGO_MARCADO) li.append(` (${largo.toLocaleString('es')} caracteres)`);
    return li;
  });
  marcas.replaceChildren(...items);
  const resto = panel.querySelector('.marcas-resto');
  resto.hidden = total <= lista.length;
  resto.textContent = `… y ${(total - lista.length).toLocaleString('es')} expresiones más, en el informe.`;
}

// States of an automaton above which the construction gets no drawing:
// its DOT alone would be large, and the page would not lay it out anyway.
const MAXIMO_ESTADOS_DIBUJO = 2000;

// The construction's section, made once.
function prepara_construccion(panel) {
  const seccion = elemento('section', 'construccion');
  seccion.setAttribute('aria-labelledby', 'titulo-construccion');
  const titulo = elemento('h2', '', 'Construir el autómata ');
  titulo.id = 'titulo-construccion';
  titulo.append(Object.assign(elemento('small'), {innerHTML: '(<code>construye</code> y <code>minimizar</code>)'}));
  const {caja, area} = cuadro('expresion-construye', 'Expresión', 1, '(a|b)*abb');
  const construir = boton('construye-boton', 'Construir el autómata', () => construye(panel));
  area.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      construye(panel);
    }
  });
  area.addEventListener('input', () => { area.dataset.editada = 'si'; });
  const acciones = elemento('div', 'acciones-herramienta');
  acciones.append(construir);
  const estado = elemento('p', 'estado-construccion');
  estado.setAttribute('role', 'status');
  const cuerpo = elemento('div', 'cuerpo-construccion');
  cuerpo.hidden = true;
  const texto = elemento('pre', 'texto-construye');
  const texto_minimo = elemento('pre', 'texto-minimizar');
  const fichero_minimo = elemento('pre', 'fichero-minimo');
  const bajadas = elemento('div', 'bajadas');
  const baja_afd = boton('baja-afd', 'Descargar automata.DFA', () => descarga_fichero(panel.construccion.afd, 'automata.DFA'));
  const baja_minimo = boton('baja-minimo', 'Descargar minimo.DFA',
                            () => descarga_fichero(panel.construccion.minimo, 'minimo.DFA'));
  bajadas.append(baja_afd, baja_minimo);
  const lugares = {
    thompson: new lugar_de_dibujo(panel), subconjuntos: new lugar_de_dibujo(panel),
    clases: new lugar_de_dibujo(panel), minimo: new lugar_de_dibujo(panel),
  };
  const figuras = elemento('div', 'figuras');
  figuras.append(...Object.values(lugares).map((l) => l.elemento));
  const operando = () => panel.construccion && {
    nombre: 'expresion.IN', bytes: panel.construccion.bytes, dibujo: ['--subconjuntos', 'expresion.IN'],
    titulo: 'El autómata de subconjuntos de la expresión', demasiado: panel.construccion.demasiado,
  };
  const comparacion = crea_comparacion(panel, 'otra-construye', operando);
  comparacion.area.value = '(a|b)*ab';
  const prueba = crea_prueba(panel, 'palabra-construye', operando);
  prueba.area.value = 'abb';
  cuerpo.append(elemento('h3', '', 'Thompson y subconjuntos'), texto, elemento('h3', '', 'El autómata mínimo'),
                texto_minimo, fichero_minimo, bajadas, figuras, comparacion.seccion, prueba.seccion);
  seccion.append(titulo, caja, acciones, estado, cuerpo);
  panel.append(seccion);
  panel.piezas_construccion = {seccion, area, estado, cuerpo, texto, texto_minimo, fichero_minimo, baja_minimo, lugares,
                               comparacion, prueba, construir};
}

// Builds the automata of the expression in the construction's box.
async function construye(panel) {
  const p = panel.piezas_construccion;
  const esta = (panel.vez_construccion ?? 0) + 1;
  panel.vez_construccion = esta;
  const bytes = codifica.encode(p.area.value);
  p.seccion.dataset.estado = 'en-curso';
  p.estado.textContent = 'Construyendo…';
  p.estado.className = 'estado-construccion espera';
  p.comparacion.olvida();
  p.prueba.olvida();
  let r;
  let m = null;
  try {
    r = await corre_programa('construye', ['expresion.IN', 'automata.DFA'], 'expresion.IN', bytes,
                             {salida: 'automata.DFA', pagina: true});
    if (r.fichero) {
      m = await corre_programa('minimizar', ['automata.DFA', 'minimo.DFA'], 'automata.DFA', r.fichero,
                               {salida: 'minimo.DFA', pagina: true});
    }
  } catch (e) {
    if (panel.vez_construccion !== esta) return;
    p.estado.textContent = e.message === 'cancelado' ? 'Cancelado.' : `Fallo interno: ${e.message}.`;
    p.estado.className = 'estado-construccion mal';
    p.seccion.dataset.estado = 'hecho';
    return;
  }
  if (panel.vez_construccion !== esta) return;
  p.estado.textContent = `Estado de salida de construye: ${r.estado}` +
      (m ? `; de minimizar: ${m.estado}` : '');
  p.estado.className = 'estado-construccion ' + (r.estado === 0 && m?.estado === 0 ? 'bien' : 'mal');
  p.seccion.dataset.construye = r.estado;
  muestra_texto(p.texto, r.consola, 'construye.txt');
  p.cuerpo.hidden = false;
  if (!r.fichero) {
    panel.construccion = null;
    p.cuerpo.classList.add('sin-automata');
    for (const l of Object.values(p.lugares)) l.olvida();
    p.texto_minimo.textContent = '';
    p.fichero_minimo.textContent = '';
    p.seccion.dataset.estado = 'hecho';
    return;
  }
  p.cuerpo.classList.remove('sin-automata');
  muestra_texto(p.texto_minimo, m.consola, 'minimizar.txt');
  p.baja_minimo.disabled = !m.fichero;
  // The minimal automaton's file: digits and the expression's letters.
  const largo = m.fichero?.length ?? 0;
  p.fichero_minimo.textContent = m.fichero ? new TextDecoder('latin1').decode(m.fichero.subarray(0, 64 * 1024))
    .replace(/\r\n/g, '\n') + (largo > 64 * 1024 ? `… (${tamano(largo)}: el resto, en la descarga)` : '') : '';
  // The sizes the console text gives: Thompson's states and the subsets'.
  const cuenta = (patron) => Number(patron.exec(r.consola.texto)?.[1] ?? Infinity);
  const estados_afn = cuenta(/Autómata de Thompson: (\d+) estado/u);
  const estados_afd = cuenta(/Subconjuntos: (\d+) estado/u);
  const demasiado = (n) => (n > MAXIMO_ESTADOS_DIBUJO
    ? `Sin dibujo: ${n.toLocaleString('es')} estados, demasiados para dibujarlos en la página.` : undefined);
  panel.construccion = {bytes, afd: r.fichero, minimo: m.fichero, demasiado: demasiado(estados_afd)};
  const {thompson, subconjuntos, clases, minimo} = p.lugares;
  thompson.muestra(dot_de_dibuja('El autómata de Thompson', ['--thompson', 'expresion.IN'], 'expresion.IN', bytes),
                   demasiado(estados_afn));
  subconjuntos.muestra(dot_de_dibuja('El autómata determinista, por subconjuntos (cada estado con su conjunto)',
                                     ['--subconjuntos', 'expresion.IN'], 'expresion.IN', bytes), demasiado(estados_afd));
  clases.muestra(dot_de_dibuja('El determinista con sus clases de estados equivalentes (qN: el estado N del mínimo)',
                               ['--clases', 'automata.DFA'], 'automata.DFA', r.fichero), demasiado(estados_afd));
  if (m.fichero) {
    minimo.muestra(dot_de_dibuja('El autómata mínimo', ['minimo.DFA'], 'minimo.DFA', m.fichero), demasiado(estados_afd));
  } else {
    minimo.olvida();
  }
  p.seccion.dataset.estado = 'hecho';
}

paneles.expresiones = {
  prepara(panel) {
    prepara_construccion(panel);
  },
  muestra(panel, r) {
    muestra_texto(panel.querySelector('.informe'), r.consola, 'informe.txt', informe_sin_avisos);
    muestra_texto(panel.querySelector('.consola'), r.consola, 'informe.txt');
    muestra_expresiones(panel, r.expresiones, r.total_expresiones);
    // The construction takes the first correct expression, until its box is edited.
    const area = panel.piezas_construccion.area;
    const correcta = r.expresiones.find((e) => e.error === 0 && e.expresion.length <= LARGO_MARCADO);
    if (correcta && area.dataset.editada !== 'si') area.value = correcta.expresion;
  },
  dibujos(panel, r) {
    if (r.total_expresiones === 0) return null;
    if (!r.dibujable) return {aviso: 'Sin dibujos: la entrada es demasiado grande para dibujarla.'};
    return {bytes: panel.bytes_corrida, limite: ajustes_dibujo.limites.arboles, palabras: ['nodos', 'ramas']};
  },
};
