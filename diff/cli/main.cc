// KumuloDiff's entry point.
#include "diff/cli/program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
