/*
 * Runs gomix::main through basic::ejecuta, whose result becomes the exit status.
 */
#include "gomix.h"

int main(int argc, char** argv) { return basic::ejecuta(gomix::main, argc, argv); }
