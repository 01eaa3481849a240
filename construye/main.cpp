/*
 * Runs construye::main through basic::ejecuta, whose result becomes the process's exit status.
 */
#include "construye.h"

int main(int argc, char** argv) { return basic::ejecuta(construye::main, argc, argv); }
