/*
 * Runs dibuja::main through basic::ejecuta, whose result becomes the exit status.
 */
#include "dibuja.h"

#include "basic.h"

int main(int argc, char** argv) { return basic::ejecuta(dibuja::main, argc, argv); }
