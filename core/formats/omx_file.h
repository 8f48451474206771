// OpenMatrix (OMX) files: the HDF5-based exchange format of travel-demand
// modelling packages. Each matrix under /data is a data set, named by its
// node name; the zones come from the first mapping under /lookup; the file
// carries the OMX_VERSION and SHAPE attributes at its root.
//
// Built only with HDF5 (CORVANE_WITH_OMX); without it every call gives the
// message that this build cannot read or write OMX files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/formats/od_reader.h"
#include "core/platform/byte_source.h"
#include "core/platform/system_error.h"
#include "core/store/od_store.h"
#include "core/store/read_result.h"

namespace corvane {

// True when this build reads and writes OMX files.
bool OmxAvailable();

// Which lookup and which matrices of an OMX file to read.
struct OmxChoice {
  std::string Lookup;                 // empty: the first that fits
  std::vector<std::string> Matrices;  // empty: all, in the file's order
};

// What an OMX file offers to choose from, in the order the reader takes
// it (creation order where the file keeps it, else by name). Names are
// the file's bytes, as OmxChoice takes them; a front end shows them after
// RepairUtf8.
struct OmxLookupEntry {
  std::string Name;
  uint64_t Length = 0;  // entries
  // A mapping the reader can take: one dimension of the matrices' size,
  // of strings or numbers, in this file.
  bool Fits = false;
  std::vector<std::string> First;  // the first few zone names, as the reader gives them, when it fits
};
struct OmxMatrixEntry {
  std::string Name;
  // A matrix the reader can take: numeric, of the size SHAPE gives, in this file.
  bool Fits = false;
  // Its type can hold a value for which the reader leaves the matrix out
  // (an infinity, or one beyond a cell's range): a float, an integer of
  // more than 32 bits or an unsigned one of 32. Whether it does is known
  // only once every value is read, which the listing does not do.
  bool MayBeLeftOut = false;
};
struct OmxContents {
  uint64_t Zones = 0;  // from SHAPE
  std::vector<OmxLookupEntry> Lookups;
  std::vector<OmxMatrixEntry> Matrices;
};

// The lookups and matrices of the OMX file whose bytes `source` gives,
// reading no matrix's values. False with the message of a read (as
// ReadOmxSource gives it, `path` standing for the file) when the file is
// not OMX at its root (no OMX_VERSION or SHAPE, SHAPE not square, /data or
// /lookup linked from elsewhere) or cannot be read.
[[nodiscard]] bool ListOmxContents(const ByteSource& source, const std::string& path, OmxContents& contents,
                                   std::string& message);

// Reads the OMX file whose bytes `source` gives into `store`, replacing
// everything it held, with the own-zone flows (the diagonal) split off as
// after a matrix read; `path` stands for the file in the messages. HDF5
// reads only through the source (one pass), so that its count and its stop
// apply as to the other readers; a read error gives Unreadable with no
// message, as ReadODSource does (ReadODInput reads a file by its path).
// Matrices are taken in the order the file lists them (creation order where
// the file keeps it, else by name), or those chosen, in the order chosen.
// Zone names are the chosen mapping under /lookup or the first whose length
// is the matrix size, numbers written as decimal text, or 1 … n when there
// is none; fixed-length strings lose their padding (NUL, and white space at
// both ends). Values of any numeric type are rounded and range-checked like
// cells; NaN gives 0. A matrix holding an infinite or out-of-range value is
// left out with a notice while another matrix remains, else the read is
// refused as for cells. A file that is not OMX (no OMX_VERSION or SHAPE
// attribute, a matrix that is not square or not of the size SHAPE gives, no
// matrix at all, a chosen lookup or matrix it lacks, a zone name with a NUL
// inside) is refused with the reason, and so is one that links out of
// itself (a soft or external link, a data set whose values lie in another
// file). A store over the options' memory budget is refused before it is
// made; a matrix whose file holds far fewer bytes than its shape declares
// is read, with a sparse-omx notice.
[[nodiscard]] ReadResult ReadOmxSource(const ByteSource& source, const std::string& path, ODStore& store,
                                       const ReadOptions& options = ReadOptions(), const OmxChoice& choice = OmxChoice());

// Writes `store` (a checked one) to `path` as an OMX file: one int32 matrix
// per data set, the own-zone flows on the diagonal, the zone names of the
// first data set as /lookup/zone_names, and the OMX_VERSION and SHAPE
// attributes. A store OMX cannot hold (see OmxCanHold) is refused before
// the file is made. Gives false with the message when the store cannot be
// written so or the file cannot be written; in the second case with
// `*writeError` set too, when given. The file takes the place of one at
// `path` only once it is whole (see platform::ReplacingFile). Throws
// std::bad_alloc when memory runs out while the file is made.
[[nodiscard]] bool WriteOmxFile(const std::string& path, const ODStore& store, std::string& message,
                                SystemError* writeError = nullptr);

}  // namespace corvane
