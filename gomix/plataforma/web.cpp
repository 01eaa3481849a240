// The web page's WebAssembly: its memory has no pages to ask for.
#include "paginas_grandes.h"

namespace gomix {

void pide_paginas_grandes(const void*, std::size_t) {}

}  // namespace gomix
