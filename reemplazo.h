// reemplazo: an output file that is never changed in place.
//
// The new contents go to a new file beside the old one, which takes the
// old one's name (a rename) only once every byte is written and on disk
// (fsync). Until then the old file stays exactly as it was, and any
// failure, a signal that ends the run included, leaves no trace of the new
// one. Where the system can (Linux), the new file has no name at all until
// the end, so that even a run killed outright (SIGKILL, a power cut) leaves
// nothing; elsewhere such a run leaves the hidden new file
// ".<name>.nuevo-XXXXXX" beside the output.
//
// A name is followed through its symbolic links one by one, so that a link
// stays a link and the file it points to is replaced; every step after the
// first is made relative to the folder reached, so a folder renamed during
// the write still gets its file and keeps nothing else. Outputs that are
// not regular files are written directly: a name that designates one of
// the process's open descriptors (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N, or a link to one of them) is written through that
// descriptor, in place, at its offset; a device, a FIFO or a terminal is
// opened and written as it is. A regular file is never opened in place.
//
// Glossary: reemplazo = replacement, fichero = file, carpeta = folder,
// temporal = the new file's name while it is written, abre = open,
// termina = finish, abandona = give up, apertura = opening, enlace = link,
// descriptor = file descriptor, senal = signal.
#pragma once

#include <cstdint>
#include <string>

struct stat;

namespace reemplazo {

// What opening an output name gives.
enum class apertura {
  abierto,    // write to descriptor()
  imposible,  // it cannot be opened (or created) for writing
  // The file may be written but cannot be replaced safely (its folder
  // takes no new file): nothing was touched, and nothing must be written.
  fallida,
};

class fichero {
 public:
  fichero() = default;
  ~fichero() { abandona(); }
  fichero(const fichero&) = delete;
  fichero& operator=(const fichero&) = delete;

  apertura abre(const char* nombre);
  int descriptor() const { return fd_; }

  // The bytes written to descriptor() so far: a new file's disk writes
  // start while the rest is still being produced.
  void han_pasado(std::uint64_t bytes);

  // Completes the output: a new file takes the output's name now. False if
  // anything failed; the old file is then as it was and nothing is left.
  bool termina();
  // Closes without completing: a new file is removed, the old one stays.
  void abandona();

 private:
  apertura abre_nuevo(const struct ::stat* antes);  // antes: the old file, null for none
  bool nombra_sin_nombre();                         // gives the unnamed new file the output's name

  int fd_ = -1;                 // where the bytes go
  int carpeta_ = -1;            // the output's folder, while a new file is written
  std::string nombre_;          // the output's name in that folder
  std::string temporal_;        // the new file's own name there; empty while it has none
  bool nuevo_ = false;          // a new file replaces the output (otherwise written directly)
  bool sin_nombre_ = false;     // the new file has no name until termina
  bool existia_ = false;        // the output existed when opened
  std::uint64_t enviados_ = 0;  // bytes whose disk write was started
  std::uint64_t soltados_ = 0;  // bytes on disk whose cache pages were given back
};

}  // namespace reemplazo
