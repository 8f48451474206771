// Reading a long OD table: one origin-destination pair per line, as surveys,
// open-data portals and scripts publish OD data, into the same store as an
// OD matrix file.
//
// The text (comma- or TAB-separated, the same encodings and line ends as
// the matrix file) has a header line whose headings say which column is
// what (long_table_columns.h): origin, destination, a data set, values.
// Each value column is a data set named by its heading; with a data-set
// column, each of its values is one (with the value column's name when
// there are several), and with a split column each of its values times
// each value column is one, named 「値の列・値」. Where both a code and a
// name column stand for a side, the code is the zone and the name its
// label (ODStore::RowLabels).
// Zones are the distinct origin and destination texts in order of first
// appearance, origins and destinations together; every data set gets the
// full square matrix over them. A pair without a line is 0, a pair that
// stands twice is added up, and a line whose origin equals its destination
// gives the own-zone flow. Cells are read like the matrix file's.
// Lines are left out, each kind with a notice that gives the count and the
// first lines: a line whose first used cell is empty (a separator line is
// left out silently) and the lines above the header (skipped-line), a line
// whose origin or destination is a total word, or whose first cell is
// empty beside one (total-line); a line with one cell alone, as a note
// under the data, is a skipped line too. A line wider than the header
// gives a wide-line notice.
#pragma once

#include <string>
#include <string_view>

#include "core/formats/long_table_columns.h"
#include "core/formats/od_reader.h"

namespace corvane {

// Reads the long table at `path` into `store`, replacing everything it
// held, with the own-zone flows split off as after a matrix read. Not Ok
// when the header does not fit the layout, a line that is read (its first
// cell not empty) lacks its origin or destination, or a value (or a sum of
// repeated pairs) is out of range; the message names the lines. The store
// is then empty or holds what was read.
[[nodiscard]] ReadResult ReadLongTableFile(const std::string& path, ODStore& store, LongLayout layout,
                                            const ReadOptions& options = ReadOptions());
[[nodiscard]] ReadResult ReadLongTableFile(const std::string& path, ODStore& store, LongLayout layout,
                                            const LongColumnChoice& choice, const ReadOptions& options = ReadOptions());

// The same read from any source of bytes.
[[nodiscard]] ReadResult ReadLongTableSource(const ByteSource& source, ODStore& store, LongLayout layout,
                                              const ReadOptions& options = ReadOptions());
// With the columns the options choose.
[[nodiscard]] ReadResult ReadLongTableSource(const ByteSource& source, ODStore& store, LongLayout layout,
                                              const LongColumnChoice& choice, const ReadOptions& options = ReadOptions());

// What a reading dialog shows of a long table: its first lines, the
// columns the choice gives them, and what reading them gives.
struct LongPreview {
  LongSample Sample;   // the lines a read looks at for its header
  bool Found = false;  // the columns were found; else Message says why not
  LongColumns Columns;
  std::string Message;  // why the columns were not found, or why the lines cannot be read
  // Zones and data sets of a read of the sample's lines (0 when not Found
  // or not read).
  int64_t Zones = 0;
  int64_t DataSets = 0;
};

// The bytes a preview looks at: the first 4 MiB of `source` or fewer, cut
// after a line end when the file goes on.
std::string PreviewHead(const ByteSource& source);

// The preview of the long table whose first bytes are `head` (PreviewHead),
// read as `layout` and `choice` say, with the reader's own rules.
LongPreview PreviewLongTable(const std::string& head, LongLayout layout, const LongColumnChoice& choice);

}  // namespace corvane
