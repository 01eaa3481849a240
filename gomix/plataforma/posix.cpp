// Any other POSIX system: nothing is asked of the pages.
#include "paginas_grandes.h"

namespace gomix {

void pide_paginas_grandes(const void*, std::size_t) {}

}  // namespace gomix
