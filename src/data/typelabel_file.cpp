// Type-label files: the writer of the labelling of a congruence lattice.
//
// Layout: the number of triplets, an empty line, then one line ",a,b,t" per cover
// Ca -< Cb of type t, in list order. The system never reads this format.
#include "data/data.h"
#include "data/file_output.h"

StatusCode write_type_labels(const char* path, const TypeLabelList& labels) {
  msg_step("Writing type label(s) to `%s'.", path);
  OutputFile out;
  if (open_output(path, out) != STATUS_SUCCESS) return STATUS_FAILURE;
  put_number(out, labels.count);
  put_text(out, "\n\n");
  for (int32_t i = 0; i < labels.count && !out.failed; ++i) {
    const int32_t* triplet = vector_at(labels, i);
    for (int32_t j = 0; j < labels.length; ++j) {
      put_char(out, ',');
      put_number(out, triplet[j]);
    }
    put_char(out, '\n');
  }
  return commit_output(out);
}
