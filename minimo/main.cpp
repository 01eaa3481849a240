/*
 * Passes minimo::main to basic::ejecuta, whose result becomes the exit status.
 */
#include "minimo.h"

int main(int argc, char** argv) { return basic::ejecuta(minimo::main, argc, argv); }
