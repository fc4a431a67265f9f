// Dropping the header of a written term.
//
// The header is "V<k>=(" and the entries, each a plain number, closed by ")=": its
// ")=" is the first closing parenthesis of the text.
#include "commutator/witness_term.h"

void drop_term_header(std::string& text) {
  const size_t end = text.find(")=");
  text.erase(0, end == std::string::npos ? 0 : end + 2);
}
