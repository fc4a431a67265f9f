// Entry point of tesq-convert; the command line is handled by convert_main.
#include "convert.h"

int main(int argc, char** argv) { return convert_main(argc, argv); }
