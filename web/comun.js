// What every panel of the page shares: the panels' registry, the status
// line, new elements, sizes in the page's words, downloads, and long texts
// shown by their first part.
'use strict';

const codifica = new TextEncoder();

// Each panel's own code (panel_*.js) registers here by the panel's id:
//   muestra(panel, respuesta): shows a run's answer;
//   dibujos(panel, respuesta): what the core needs to make the panel's
//     drawings, {bytes, minimo}, or null for none (optional);
//   limpia(panel): forgets what the last answer left (optional).
const paneles = {};

function muestra_estado(panel, texto, clase) {
  const estado = panel.querySelector('.estado');
  estado.textContent = texto;
  estado.className = 'estado ' + clase;
}

// A new element with its class and text, when given.
function elemento(etiqueta, clase, texto) {
  const e = document.createElement(etiqueta);
  if (clase) e.className = clase;
  if (texto !== undefined) e.textContent = texto;
  return e;
}

// A size in bytes as the page says it: "812 bytes", "256 KB", "75,3 MB".
function tamano(bytes) {
  if (bytes < 1024) return `${bytes} bytes`;
  if (bytes < 2 ** 20) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / 2 ** 20).toFixed(1).replace('.', ',')} MB`;
}

// Offers a Blob (or bytes) as a file to save.
function descarga_fichero(datos, nombre) {
  const enlace = document.createElement('a');
  enlace.href = URL.createObjectURL(datos instanceof Blob ? datos : new Blob([datos], {type: 'application/octet-stream'}));
  enlace.download = nombre;
  document.body.append(enlace);
  enlace.click();
  enlace.remove();
  setTimeout(() => URL.revokeObjectURL(enlace.href), 10000);
}

// Lines of a long text per piece of its <pre>.
const LINEAS_POR_TROZO = 100;

// Puts a text in a <pre>. A long one goes in pieces of whole lines, each a
// block that the browser lays out only when it comes into sight (the
// `trozo` class of the style sheet): the same text and lines, without
// the wait for all of it to be laid out before the first frame shows it.
function pon_texto(pre, texto) {
  if (texto.length <= 16 * 1024) {
    pre.textContent = texto;
    return;
  }
  const trozos = [];
  for (let i = 0; i < texto.length;) {
    let fin = i;
    let lineas = 0;
    while (lineas < LINEAS_POR_TROZO && fin < texto.length) {
      const salto = texto.indexOf('\n', fin);
      fin = salto < 0 ? texto.length : salto + 1;
      lineas++;
    }
    const trozo = document.createElement('span');
    trozo.className = 'trozo';
    trozo.style.containIntrinsicBlockSize = `auto ${lineas * 1.2}em`;
    trozo.textContent = texto.slice(i, fin);
    trozos.push(trozo);
    i = fin;
  }
  pre.replaceChildren(...trozos);
}

// Shows a text of the core's ({texto, largo, entero, todo}, as the worker
// gives it) in a <pre>: whole when it is small, else its first part, with a
// note after the <pre> that gives its size and a download of the whole.
// transforma, when given, turns the text into the form shown.
function muestra_texto(pre, texto, nombre, transforma = (t) => t) {
  pon_texto(pre, transforma(texto.texto));
  let nota = pre.nextElementSibling;
  if (!nota || !nota.classList.contains('corte')) {
    nota = document.createElement('p');
    nota.className = 'corte';
    pre.after(nota);
  }
  nota.replaceChildren();
  nota.hidden = texto.entero;
  if (texto.entero) return;
  if (!texto.todo) {
    nota.textContent = `El texto ocupa ${tamano(texto.largo)}, más de lo que la página puede mostrar ni ` +
        `guardar: se ve solo su principio. Use el programa de la consola para tenerlo entero.`;
    return;
  }
  nota.append(`El texto ocupa ${tamano(texto.largo)}, más de lo que la página puede mostrar: se ven sus primeros ` +
              `${tamano(texto.mostrado)}. `);
  const boton = document.createElement('button');
  boton.className = 'descarga-entero';
  boton.textContent = `Descargar ${nombre} entero (${tamano(texto.todo.size)})`;
  boton.addEventListener('click', () => descarga_fichero(texto.todo, nombre));
  nota.append(boton);
}
