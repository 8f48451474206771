// What a rejected OD matrix file read adds below its message: the detail
// lines that say what to fix, and hints where the file's shape tells why
// the read failed (saved as UTF-16 or with TABs, a blank corner cell, a
// long table rather than a matrix).
#pragma once

#include <string>

#include "core/platform/byte_source.h"
#include "core/store/od_store.h"
#include "core/text/text_format.h"

namespace corvane {

// One line per problem the matrix checks found, each ending in CR LF: for
// a data set whose row and column counts differ, both counts and the names
// that stand on one side only (the first ten of each); for names out of
// step, the first differing position (from 1) and both names with their
// invisible differences shown. Empty when every data set passes.
std::string DescribeMatrixProblems(const ODStore& store);

struct ShapeHints {
  std::string Lines;        // hint lines, each ending in CR LF
  bool LongTable = false;   // the file looks like a long table (origin, destination, value)
};

// Looks at the start of the file for the shapes that explain a failed read.
// `store` holds the rejected read, as read.
ShapeHints LookAtShape(const ByteSource& source, const TextFormat& format, const ODStore& store);

}  // namespace corvane
