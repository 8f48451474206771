// HDF5 reading a file through a ByteSource: a read-only file driver of the
// library's own kind, so that every byte HDF5 reads is a read of the
// source, counted and stoppable like those of the other readers.
#pragma once

#include <hdf5.h>

#include "core/platform/byte_source.h"

namespace corvane {

// Opens, read-only, the HDF5 file whose bytes `source` gives. HDF5 reads
// only through `source.ReadAt`, in blocks of at most a few megabytes; a
// read the source gives short within its size (a read error, a stop, a file
// that shrank) fails in HDF5 as a disk error would, so that the call that
// asked for it fails and the caller looks at `source.ReadError()`. Beyond
// the size HDF5 reads zeros, as at the end of a file. Closing the file
// closes every object still open in it, so nothing keeps `source` once the
// file is closed; `source` must outlive the file. Gives an invalid handle
// when HDF5 does not open it.
hid_t OpenHdf5Source(const ByteSource& source);

}  // namespace corvane
