// The description syntax of the argument lines (internal to src/data): a keyword,
// an opening brace, the argument text and its matching closing brace.
#pragma once

#include <cstddef>

// True when `line` is the description `keyword`{...} and its text fits `size`
// bytes; the text is then in `argument`. False, with nothing reported, otherwise.
bool read_description(const char* line, const char* keyword, char* argument, size_t size);
