// Console entry point: tesq <project name> [verbosity]. Built out with the run.
#include "run/run.h"

int main() { return 1; }
