// Helpers shared by the files of the tct module; not part of its interface.
#pragma once

#include "closure/closure.h"

// Writes the term of the context's element with msg_output_more when result lines
// at the current depth reach a channel and the term can be built.
void write_term_line(const ClosureContext& context);

// True when log and result lines at the current depth reach no channel, so the
// closures run from here may be replaced by silent ones.
bool deeper_lines_hidden();
