// A worker that lays out drawings with Graphviz (viz-global.js), one at a
// time, away from the page and from the core's worker: a layout that takes
// long holds back nothing but its own drawing, and the page stops it by
// terminating this worker.
//
// The first message, {tarea: "arranca", guion}, gives the URL of
// viz-global.js; then a request is {id, dot} and its answer {id, svg} or
// {id, fallo}.
/* global importScripts, Viz */
'use strict';

let graphviz = null;

self.onmessage = async (evento) => {
  const m = evento.data;
  if (m.tarea === 'arranca') {
    importScripts(m.guion);
    graphviz = Viz.instance();
    return;
  }
  try {
    const svg = (await graphviz).renderString(m.dot, {format: 'svg'});
    self.postMessage({id: m.id, svg});
  } catch (e) {
    self.postMessage({id: m.id, fallo: String(e && e.message ? e.message : e)});
  }
};
