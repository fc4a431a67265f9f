// Helpers shared by the files of the tct module; not part of its interface.
#pragma once

#include <vector>

#include "closure/closure.h"

// Writes the term of the context's element with msg_output_more when result lines
// at the current depth reach a channel and the term can be built.
void write_term_line(const ClosureContext& context);

// True when log and result lines at the current depth reach no channel, so the
// closures run from here may be replaced by silent ones.
bool deeper_lines_hidden();

// For every cover (c, d) of `list`, in label-list order, appends c, d and the
// cover (lower, upper) it moves up to, or -1, -1 when it has none. With
// `by_codes` the order matrix of order_partitions is used, otherwise
// the bitset order of the labelling. -1, or -2 after reporting.
[[nodiscard]] StatusCode moved_covers(const ConList& list, bool by_codes,
                                      std::vector<int32_t>& result);
