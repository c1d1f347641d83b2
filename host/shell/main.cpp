/*
 * Hands the command line to run and returns its exit status.
 */
#include "host_app.h"

int main(int argc, char** argv) { return icx::host::run(argc, argv); }
