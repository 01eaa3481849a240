// gomix: what the reader asks of the system it runs on, one file per kind
// of system under plataforma/, chosen by the build: Linux, the web page's
// WebAssembly and any other POSIX system (nothing asked).
#pragma once

#include <cstddef>

namespace gomix {

// Asks that the memory of [inicio, inicio + bytes) be backed by large
// pages (2 MiB on Linux) where the system has them, for the whole large
// pages the range holds: a long rule or a long declaration line then
// faults in its memory a large page at a time instead of 512 times as
// often. Nothing where it cannot.
void pide_paginas_grandes(const void* inicio, std::size_t bytes);

}  // namespace gomix
