// The description syntax of the argument lines (internal to src/data): a keyword,
// an opening brace, the argument text and its matching closing brace.
#pragma once

#include <cstddef>

// The argument of the description that starts `text`, copied to `buffer` of `size`
// bytes; returns the text after its closing brace. When the argument is not
// complete or does not fit, writes the error line `error`, shows `help` and
// returns null.
const char* read_argument(const char* text, char* buffer, size_t size, const char* error,
                          void (*help)());

// True when `line` is the description `keyword`{...} and its text fits `size`
// bytes; the text is then in `argument`. Otherwise writes the error line `error`,
// shows `help` (the help of the description expected) and returns false.
bool read_description(const char* line, const char* keyword, char* argument, size_t size,
                      const char* error, void (*help)());
