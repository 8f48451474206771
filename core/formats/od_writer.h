// Writing a store as an OD matrix file that the reader gives back as the
// same store.
#pragma once

#include <string>

#include "core/store/od_store.h"

namespace corvane {

// Appends the OD matrix file of `store` to `text`: one block per data set in
// store order, an empty line between blocks, each a header (name, then the
// zone names) and one line per origin with its flows; the own-zone flow
// stands on the diagonal. Lines end in CR LF. The store must be one that
// passed the checks (square, row names equal to column names).
//
// Names are quoted where the reader would otherwise change them (a comma,
// spaces at an end, a leading quote). Gives false, with `message` naming it,
// for a name the reader cannot give back: an empty one, one with a CR, or
// one with quotes that no quoting survives.
[[nodiscard]] bool WriteODMatrixText(const ODStore& store, std::string& text, std::string& message);

// One data set of an accepted store as a TAB-separated table of the same
// layout (the name, then the zone names; a line per origin, the own-zone
// flow on the diagonal), for a workbook's sheet. Names stand as they are;
// a TAB or a line end in one becomes a space, since a sheet's cell holds it
// no better.
std::string ODMatrixTabText(const ODStore& store, size_t dataSet);

}  // namespace corvane
