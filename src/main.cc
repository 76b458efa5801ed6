/*
 * Hands the command line to run_tallier, whose result becomes the exit status.
 */
#include "run/run.h"

int main(int argc, char** argv) { return tallier::run_tallier(argc, argv); }
