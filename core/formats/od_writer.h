// Writing a store as an OD matrix file that the reader gives back as the
// same store.
#pragma once

#include <functional>
#include <string>
#include <string_view>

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

// Writes an accepted store as a long table that the long-table reader gives
// back as the same store: a heading 発地,着地 and a column per data set (its
// name, in store order), then one line per pair that is non-zero in some
// data set, in row then column order, the own-zone flow on the diagonal
// pair, values as the matrix file writes them. Lines end in CR LF. Zones
// with labels get a name column beside each code (発地名, 着地名).
// The reader numbers zones in order of first appearance, so a zone that
// would first stand after a later one, or nowhere, gets a line of zeros
// with the origin at hand (the zone's own pair when its row is empty).
// The text goes to `flush` in pieces of whole lines, each about a MiB, so
// that the whole never stands in memory. Gives false, with `message`
// naming it, when the data sets are over different zones or a name cannot
// be given back (as WriteODMatrixText), or when `flush` gives false
// (`message` then empty).
[[nodiscard]] bool WriteODLongText(const ODStore& store, const std::function<bool(std::string_view)>& flush,
                                   std::string& message);

}  // namespace corvane
