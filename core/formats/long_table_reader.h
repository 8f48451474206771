// Reading a long OD table: one origin-destination pair per line, as surveys,
// open-data portals and scripts publish OD data, into the same store as an
// OD matrix file.
//
// The text (comma- or TAB-separated, the same encodings and line ends as
// the matrix file) starts with a header line, in one of two layouts:
//   columns: origin, destination, V1, V2, …  each value column is a data
//            set named by its header cell;
//   stacked: data set, origin, destination, value  the data set's name in
//            the first column.
// Zones are the distinct origin and destination texts in order of first
// appearance, origins and destinations together; every data set gets the
// full square matrix over them. A pair without a line is 0, a pair that
// stands twice is added up, and a line whose origin equals its destination
// gives the own-zone flow. Cells are read like the matrix file's.
// A line whose first cell is empty is left out, as a separator line is in
// the matrix file; when it holds any other cell (a total line, or a line
// that lacks its origin in the columns layout), the read gives a
// skipped-line notice with the count and the first lines.
#pragma once

#include <string>
#include <string_view>

#include "core/formats/od_reader.h"

namespace corvane {

enum class LongLayout {
  Auto,     // stacked when the header's first cell is データセット, dataset or data set (any case)
  Columns,  // origin, destination, then one column per data set
  Stacked,  // data set, origin, destination, value
};

// "auto", "columns" and "stacked"; false for anything else.
[[nodiscard]] bool ParseLongLayout(std::string_view name, LongLayout& layout);

// Reads the long table at `path` into `store`, replacing everything it
// held, with the own-zone flows split off as after a matrix read. Not Ok
// when the header does not fit the layout, a line that is read (its first
// cell not empty) lacks its origin or destination, or a value (or a sum of
// repeated pairs) is out of range; the message names the lines. The store
// is then empty or holds what was read.
[[nodiscard]] ReadResult ReadLongTableFile(const std::string& path, ODStore& store, LongLayout layout,
                                            const ReadOptions& options = ReadOptions());

// The same read from any source of bytes.
[[nodiscard]] ReadResult ReadLongTableSource(const ByteSource& source, ODStore& store, LongLayout layout,
                                              const ReadOptions& options = ReadOptions());

}  // namespace corvane
