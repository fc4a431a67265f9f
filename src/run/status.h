// Every status code and coded return value of tesq, in one place.
//
// One integer channel carries codes, indices and counts: a function returns a
// non-negative number (an index, a count) or one of these negative codes, so they
// are plain constants. Several names share a value where their meanings never
// meet (a vector list's NOT_FOUND and the parameter file's STATUS_END_OF_FILE are
// both -4); each says below what it answers.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Status codes and return values.
// ---------------------------------------------------------------------------
using StatusCode = int32_t;

constexpr StatusCode STATUS_SUCCESS = -1;        // done
constexpr StatusCode STATUS_FAILURE = -2;        // failed; the reason is already reported
constexpr StatusCode STATUS_STOPPED_EARLY = -3;  // a closure callback found what it wanted
constexpr StatusCode STATUS_END_OF_FILE = -4;    // parameter file ended where a line was due
constexpr StatusCode STATUS_LINE_TOO_LONG = -8;  // parameter-file line over 298 characters
constexpr StatusCode STATUS_INTERRUPTED = -21;   // the stop request was seen

constexpr int32_t NOT_FOUND = -4;           // vector not in the list / new vector appended
constexpr int32_t NO_MORE_OPERATIONS = -4;  // the algebra file holds no further operation
constexpr int32_t NUMBER_ERROR = -7;        // no number with an allowed delimiter
constexpr int32_t KEYWORD_MATCH = -9;       // argument keyword equals the expected one
constexpr int32_t KEYWORD_MISMATCH = -10;   // argument keyword differs

// Centrality selectors of the four centrality commands.
constexpr int32_t CENTRALITY_WEAK = -11;
constexpr int32_t CENTRALITY_PLAIN = -12;
constexpr int32_t CENTRALITY_STRONG = -13;
constexpr int32_t CENTRALITY_RECTANGULAR = -14;

// Relation codes of an order matrix of a congruence list.
constexpr int32_t ORDER_EQUAL = -15;         // a = b
constexpr int32_t ORDER_INCOMPARABLE = -16;  // Ca and Cb are incomparable
constexpr int32_t ORDER_COVERED = -17;       // Ca < Cb and Cb covers Ca
constexpr int32_t ORDER_COVERS = -18;        // Ca > Cb and Ca covers Cb
constexpr int32_t ORDER_BELOW = -19;         // Ca < Cb, not a cover
constexpr int32_t ORDER_ABOVE = -20;         // Ca > Cb, not a cover

// The system's truth values.
constexpr int32_t YES = -22;
constexpr int32_t NO = -23;

// The run mode and the stop flag take the values of NO and YES: console = NO,
// host = YES; go on = NO, stop = YES.
constexpr int32_t RUN_MODE_CONSOLE = -23;  // messages go to the console
constexpr int32_t RUN_MODE_HOST = -22;     // messages go to the host's senders
constexpr int32_t STOP_RUN = -23;          // stop_flag: go on
constexpr int32_t STOP_REQUESTED = -22;    // stop_flag: the host or a signal asks to stop

// A silent closure (closure/) held more tuples than its limit: the logged engine
// would have failed on the same run.
constexpr StatusCode QUIET_FULL = -30;
// Inside a silent closure run only: the run holds every tuple it can hold, so it
// ends complete at once (the run itself then returns STATUS_SUCCESS).
constexpr StatusCode QUIET_BOUND_REACHED = -31;
// A silent back closure of the type search stopped by its visitor: the congruence
// of its pair misses the candidate, so no image of it can reach the candidate.
constexpr StatusCode QUIET_CANNOT_REACH = -32;
