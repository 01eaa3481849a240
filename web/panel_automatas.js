// The automata panel (minimizar): its console text, the minimal automaton
// with its download in either encoding, and the drawings of the automaton
// with its classes and of the minimal one.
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

paneles.automatas = {
  prepara(panel) {
    panel.querySelector('.descarga-boton').addEventListener('click', () => descarga_minimo(panel));
  },
  muestra(panel, r) {
    muestra_texto(panel.querySelector('.consola'), r.consola, 'informe.txt');
    muestra_minimo(panel, r);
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
