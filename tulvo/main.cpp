/*
 * Runs tulvo::main through basic::ejecuta, whose return value becomes the exit status.
 */
#include "tulvo.h"

int main(int argc, char** argv) { return basic::ejecuta(tulvo::main, argc, argv); }
