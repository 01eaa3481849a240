// The grammars panel (gomix): the nullable, FIRST and FOLLOW sets as a
// table, and gomix's report.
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

paneles.gramaticas = {
  muestra(panel, r) {
    muestra_texto(panel.querySelector('.consola'), r.consola, 'informe.txt');
    muestra_conjuntos(panel, r.consola, r.estado);
  },
};
