// A plain recursive analyzer of regular expressions, written straight from
// the procedure descriptions, one C++ function per nonterminal, with its own
// state. The unit tests and the fuzzer compare the program's stack-machine
// parser and its tree printer against it. Its recursion follows the nesting
// of the text, so it is only ever run on short words.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace referencia {

enum tokens { OR, ASTERISCO, PAREN_ABRIR, PAREN_CERRAR, ID, EXP_VACIA, END_OF_LINE, UNKNOWN };

struct nodo {
  char info = 0;
  nodo* izq = nullptr;
  nodo* der = nullptr;
};

class analizador {
 public:
  // Analyses a text (up to its first NUL): results in raiz and flag_error.
  void analizar(std::string_view texto) {
    frase = std::string(texto.substr(0, texto.find('\0')));
    raiz = nullptr;
    flag_error = 0;
    ip = 0;
    lookahead = get_token();
    raiz = expresion();
    if (flag_error == 0 && lookahead != END_OF_LINE) gestor_error();
  }

  std::string frase;
  std::size_t ip = 0;  // 1-based position of the current character
  std::int32_t flag_error = 0;
  tokens lookahead = UNKNOWN;
  nodo* raiz = nullptr;
  std::deque<nodo> nodos;

 private:
  nodo* nuevo(char info, nodo* izq, nodo* der) { return &nodos.emplace_back(nodo{info, izq, der}); }

  void gestor_error() {
    if (flag_error == 0) flag_error = static_cast<std::int32_t>(ip);
  }

  tokens get_token() {
    ++ip;
    if (flag_error != 0) return UNKNOWN;
    unsigned char c = static_cast<unsigned char>(frase[ip - 1]);
    if (c == '\0') return END_OF_LINE;
    if (c == '&') return EXP_VACIA;
    if (c == '(') return PAREN_ABRIR;
    if (c == ')') return PAREN_CERRAR;
    if (c == '*') return ASTERISCO;
    if (c == '|') return OR;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return ID;
    gestor_error();
    return UNKNOWN;
  }

  void match(tokens tok) {
    if (lookahead == tok)
      lookahead = get_token();
    else
      gestor_error();
  }

  nodo* expresion() {
    if (flag_error != 0) return nullptr;
    nodo* t = termino();
    nodo* r = resto_expresion();
    if (flag_error != 0) return nullptr;
    if (r == nullptr) return t;
    r->izq = t;
    return r;
  }

  nodo* resto_expresion() {
    if (flag_error != 0 || lookahead != OR) return nullptr;
    match(OR);
    nodo* e = expresion();
    if (flag_error != 0) return nullptr;
    return nuevo('|', nullptr, e);
  }

  nodo* termino() {
    if (flag_error != 0) return nullptr;
    nodo* c = cotermino();
    nodo* r = resto_termino();
    if (flag_error != 0) return nullptr;
    if (r == nullptr) return c;
    return nuevo('.', c, r);
  }

  nodo* resto_termino() {
    bool en_first_t = lookahead == PAREN_ABRIR || lookahead == ID || lookahead == EXP_VACIA;
    if (flag_error != 0 || !en_first_t) return nullptr;
    return termino();
  }

  nodo* cotermino() {
    if (flag_error != 0) return nullptr;
    nodo* f = factor();
    nodo* r = resto_cotermino(f);
    if (flag_error != 0) return nullptr;
    return r;
  }

  nodo* resto_cotermino(nodo* pun_fac) {
    if (flag_error != 0) return nullptr;
    if (lookahead != ASTERISCO) return pun_fac;
    match(ASTERISCO);
    if (flag_error != 0) return nullptr;
    nodo* p = nuevo('*', nullptr, nullptr);
    p->izq = resto_cotermino(pun_fac);
    return p;
  }

  nodo* factor() {
    if (flag_error != 0) return nullptr;
    if (lookahead == PAREN_ABRIR) {
      match(PAREN_ABRIR);
      nodo* e = expresion();
      match(PAREN_CERRAR);
      return e;
    }
    if (lookahead == ID) {
      match(ID);
      if (flag_error != 0) return nullptr;
      return nuevo(frase[ip - 2], nullptr, nullptr);
    }
    if (lookahead == EXP_VACIA) {
      match(EXP_VACIA);
      if (flag_error != 0) return nullptr;
      return nuevo('&', nullptr, nullptr);
    }
    gestor_error();
    return nullptr;
  }
};

// The sideways printout, as the console would receive it (CR LF line ends).
// P is a pointer to a node, or anything that reads like one.
template <class P>
void ver_arbol(P p, int i, std::string& salida) {
  if (p == nullptr) return;
  ver_arbol(p->der, i + 1, salida);
  for (int k = 0; k < i; ++k) salida += "   ";
  salida += p->info;
  salida += "\r\n";
  ver_arbol(p->izq, i + 1, salida);
}

// A compact prefix dump of a tree: a leaf is its character, an inner node
// is its character followed by its children in brackets, "-" for null.
template <class P>
void vuelca(P p, std::string& salida) {
  if (p == nullptr) {
    salida += '-';
    return;
  }
  salida += p->info;
  if (p->izq == nullptr && p->der == nullptr) return;
  salida += '[';
  vuelca(p->izq, salida);
  salida += ',';
  vuelca(p->der, salida);
  salida += ']';
}

template <class P>
std::string vuelca(P p) {
  std::string s;
  vuelca(p, s);
  return s;
}

}  // namespace referencia
