// KumuloDiff's entry point.
#include "diff/program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv); }
