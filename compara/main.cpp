/*
 * Hands compara::main to basic::ejecuta, whose result is the exit status.
 */
#include "compara.h"

int main(int argc, char** argv) { return basic::ejecuta(compara::main, argc, argv); }
