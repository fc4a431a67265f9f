// The run globals: the state that every module reads while a project runs.
//
// They are zero (or null) when the process starts; the console entry point and the
// host bridge set verbosity, run mode and stop flag, run_project sets the rest.
// stop_flag is the only value another thread writes, hence the atomic.
#include "run/run.h"

int32_t message_depth = 0;
int32_t verbosity = 0;
int32_t run_mode = 0;
std::atomic<int32_t> stop_flag{0};
int32_t param_line_number = 0;
char line_buffer[LINE_BUFFER_SIZE] = {};
FILE* log_file = nullptr;
FILE* results_file = nullptr;
