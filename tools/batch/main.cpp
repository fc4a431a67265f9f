// Entry point of tesq-batch; the command line is handled by batch_main.
#include "batch.h"

int main(int argc, char** argv) { return batch_main(argc, argv); }
