// The refinement pass by pass, each pass a sort of all states by their full
// key: simple enough to be checked by eye, and the reference that the fast
// refinement is compared with on large automata, where the literal passes
// over bit sets would be too slow. Free of gtest.
#pragma once

#include <string_view>

#include "minimo.h"

namespace minimo::prueba {

// The final partition of DFA by alfa, in the representation of `refina`.
particion_final refina_simple(const automata& DFA, std::string_view alfa);

}  // namespace minimo::prueba
