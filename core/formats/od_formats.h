// The three shapes OD data come in (OD matrix files, long tables, OMX
// files), read into the same store, and the two a store is written as.
// The front ends choose a shape here and nowhere else.
#pragma once

#include <string>
#include <vector>
#include <string_view>

#include "core/formats/long_table_reader.h"
#include "core/formats/od_reader.h"
#include "core/formats/omx_file.h"

namespace corvane {

enum class ODFormat {
  Auto,    // OMX when the file starts with the HDF5 signature, else the matrix file, and a long table
           // when the matrix read fails and the file looks like one (with a read-as-long notice)
  Matrix,  // the OD matrix file
  Long,    // a long table
  Omx,     // an OpenMatrix file
};

// "auto", "matrix", "long" and "omx"; false for anything else.
[[nodiscard]] bool ParseODFormat(std::string_view name, ODFormat& format);

struct ODInputChoice {
  ODFormat Format = ODFormat::Auto;
  LongLayout Layout = LongLayout::Auto;  // for long tables
  LongColumnChoice Columns;              // for long tables
  // For a front end that asks first (the window). Auto: a failed matrix
  // read stays failed, with its hint that the file looks like a long
  // table. Long: a file that looks like an OD matrix file is not read, and
  // the result says so.
  bool AskBeforeLong = false;
  OmxChoice Omx{};                       // for OMX files
  // 1 … 6: the decimals mode (see ReadOptions::Decimals), whatever the
  // shape; 0: cells rounded to whole numbers.
  int Decimals = 0;
};

// The choice as corvane-report's options take it ("--od-format", "long",
// …), the automatic choices left out: what a recipe and a workbook's notes
// keep of how a file was read. Every reading option of ODInputChoice has
// its place here.
std::vector<std::string> ODInputArgs(const ODInputChoice& choice);

// What TakeODInputArg made of an argument.
enum class ODInputArgStatus {
  NotReading,    // not a reading option: nothing taken
  Taken,
  MissingValue,  // the option is last, without its value
  BadValue,      // a value the option does not take
  GivenTwice,    // a column option given before
};

// Takes the reading option at args[i] and its value into `choice`, moving
// i to the value: the reverse of ODInputArgs, for corvane-report's options
// and a recipe's alike.
ODInputArgStatus TakeODInputArg(const std::vector<std::string>& args, size_t& i, ODInputChoice& choice);

// True when the start of the file has the shape of an OD matrix file: a
// heading line of a name and two zones or more, and the lines below it
// starting with those zones in the same order (the first few are looked
// at, in the bytes as they stand). False for UTF-16.
bool LooksLikeMatrixFile(const ByteSource& source);

// True when the bytes carry the HDF5 signature at one of the places HDF5
// puts it (offset 0, 512, 1024, 2048, …).
bool HasHdf5Signature(const ByteSource& source);

// Reads the bytes of the file at `path` in the chosen shape into `store`,
// replacing everything it held. An OMX file is read by HDF5 from `path`
// itself; the other shapes from `source`. The choice's decimals, when set,
// stand for the options'. In the decimals mode a data set whose values'
// sizes add up to more than kMaxDataSetMicros is refused with its name, so
// that every sum a report makes of it (and its difference from another's)
// stays exact in 64 bits.
[[nodiscard]] ReadResult ReadODSourceAs(const ByteSource& source, const std::string& path, ODStore& store,
                                        const ODInputChoice& choice, const ReadOptions& options = ReadOptions());

// Reads `path` in the chosen shape into `store`, replacing everything it held.
[[nodiscard]] ReadResult ReadODInput(const std::string& path, ODStore& store, const ODInputChoice& choice,
                                      const ReadOptions& options = ReadOptions());

enum class ODOutputFormat { Matrix, Omx, Xlsx, Long };

// "csv" (the OD matrix file), "omx", "xlsx" and "long" (a long table);
// false for anything else.
[[nodiscard]] bool ParseODOutputFormat(std::string_view name, ODOutputFormat& format);

// True when an OMX file can hold `store`: every data set over the same
// zones, names distinct, not empty, not "." and free of '/'. Otherwise
// false with the message naming the first data set that cannot be held.
[[nodiscard]] bool OmxCanHold(const ODStore& store, std::string& message);

// The shape a file of this name is written in: OMX for a name ending in
// .omx, a workbook for .xlsx (any case), else the OD matrix file.
ODOutputFormat DefaultODOutputFormat(std::string_view path);

}  // namespace corvane
