// The expressions panel (tulvo): the expressions with the place of each
// error marked, tulvo's report without its key prompts (the console text
// as tulvo writes it behind a toggle), and the trees' drawing.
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

paneles.expresiones = {
  muestra(panel, r) {
    muestra_texto(panel.querySelector('.informe'), r.consola, 'informe.txt', informe_sin_avisos);
    muestra_texto(panel.querySelector('.consola'), r.consola, 'informe.txt');
    muestra_expresiones(panel, r.expresiones, r.total_expresiones);
  },
  dibujos(panel, r) {
    if (r.total_expresiones === 0) return null;
    if (!r.dibujable) return {aviso: 'Sin dibujos: la entrada es demasiado grande para dibujarla.'};
    return {bytes: panel.bytes_corrida, limite: ajustes_dibujo.limites.arboles, palabras: ['nodos', 'ramas']};
  },
};
