// The term of a witness element as the commutator commands hand it to callers
// (internal to src/commutator).
//
// Their report lines show an element's term as write_term writes it,
// "V<k>=(e0,e1,e2,e3)=" followed by the term proper; callers that want the term as
// data get the term proper only, the part that does not depend on the numbering.
#pragma once

#include <string>

// Turns `text`, as write_term leaves it, into the term proper by dropping its
// "V<k>=(...)=" header in place. Allocates nothing.
void drop_term_header(std::string& text);
