// reemplazo: what the output file asks of the system, one file per kind
// of system, chosen by the build: reemplazo_linux.cpp (unnamed new files,
// early disk writes) and reemplazo_posix.cpp (any other POSIX system, the
// web page's included: named new files, nothing ahead of the fsync).
#pragma once

#include <cstddef>
#include <cstdint>

namespace reemplazo::plataforma {

// Opens a folder, `ruta` relative to the folder `desde` (or AT_FDCWD), as
// a descriptor good for the *at calls only; -1 on failure.
int abre_carpeta(int desde, const char* ruta);

// A new regular file without a name in `carpeta`, open for writing, with
// the permission bits `modo`; -1 where the system or the file system has
// none (a named new file is made instead).
int abre_sin_nombre(int carpeta, unsigned modo);

// Gives the unnamed file `fd` the name `nombre` in `carpeta`; false (with
// errno, EEXIST when the name is taken) when it cannot.
bool da_nombre(int fd, int carpeta, const char* nombre);

// Asks the system to start writing [desde, desde + bytes) of `fd` to disk
// now, without waiting; nothing where it cannot.
void empieza_a_guardar(int fd, std::uint64_t desde, std::uint64_t bytes);

// Waits until [desde, desde + bytes) of fd is on disk and gives its pages
// of the system's file cache back; nothing where the system cannot.
void suelta_guardado(int fd, std::uint64_t desde, std::uint64_t bytes);

// The signals whose default action ends the process and that a handler
// may catch; `n` receives how many.
const int* senales_que_terminan(std::size_t& n);

}  // namespace reemplazo::plataforma
