/*
 * Runs read, refine, build and write in turn over the global g, keeping what was done if an ending
 * routine stops it.
 */
#include "minimo_literal.h"

#include "en_proceso.h"

namespace minimo::prueba {

corrida corre_tuberia(std::string_view texto, refinamiento refina_con) {
  corrida r;
  g = {};
  const ::prueba::ejecucion e = ::prueba::en_proceso([&] {
    {
      scan::entrada fichero(texto);
      leerDFA(fichero);
    }
    // Reached only if leerDFA returns; a fin_programa thrown there leaves it false.
    r.leido = true;
    r.particion = refina_con(g.DFA, g.alfa);
    construir_DFA(r.particion);
    basic::salida memoria;
    salvar_DFA(g.DFAmin, memoria);
    r.salida = memoria.texto();
  });
  r.estado = e.estado;
  r.consola = e.consola;
  return r;
}

}  // namespace minimo::prueba
