// Reading and checking an OD matrix file.
//
// The file is a sequence of data sets, each a header line (name, then the
// column zone names, optionally followed by an empty cell and the heading
// of an own-zone column) and its data lines (row zone name, then flows),
// ended by a separator line (first cell empty) or the end of the file.
// The reader shows nothing: it gives back its result and message text.
#pragma once

#include <string>

#include "od_store.h"
#include "read_outcome.h"
#include "text_input.h"

namespace corvane {

// Reads the OD matrix file at `path` into `store`, replacing everything it
// held, then checks it and splits off the own-zone flows. Ok: the store
// holds the file, checked and split. Otherwise the store holds the data as
// read (or nothing, when the file could not be opened) and Message says why.
[[nodiscard]] ReadOutcome ReadODFile(const std::string& path, ODStore& store);

// The same read from any source of bytes, such as bytes in memory.
[[nodiscard]] ReadOutcome ReadODSource(const ByteSource& source, ODStore& store);

// Checks that every data set is square with its row names equal to its
// column names. Gives true and leaves `text` as it is when all pass;
// otherwise appends one line per problem, in file order, and gives false.
[[nodiscard]] bool CheckODMatrix(const ODStore& store, std::string& text);

// Moves each diagonal cell into IntraFlows (when the file had no own-zone
// column) and sets it to 0. Only for a store that passed CheckODMatrix.
void SplitIntraFlows(ODStore& store, bool hasIntraColumn);

}  // namespace corvane
