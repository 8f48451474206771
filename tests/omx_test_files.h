// Pieces of OMX files made with the HDF5 library itself, for the tests that
// need a file no writer of ours would make.
#pragma once

#include <vector>

#include <hdf5.h>

namespace corvane::testing_support {

// The attributes an OMX file carries at its root: OMX_VERSION "0.2" and
// SHAPE, the values of `shape` as 64-bit integers.
inline void WriteOmxAttributes(hid_t file, const std::vector<long long>& shape) {
  const hid_t text = H5Tcopy(H5T_C_S1);
  H5Tset_size(text, 3);
  const hid_t scalar = H5Screate(H5S_SCALAR);
  const hid_t version = H5Acreate2(file, "OMX_VERSION", text, scalar, H5P_DEFAULT, H5P_DEFAULT);
  H5Awrite(version, text, "0.2");
  const hsize_t count = shape.size();
  const hid_t space = H5Screate_simple(1, &count, nullptr);
  const hid_t size = H5Acreate2(file, "SHAPE", H5T_STD_I64LE, space, H5P_DEFAULT, H5P_DEFAULT);
  H5Awrite(size, H5T_NATIVE_LLONG, shape.data());
  H5Aclose(size), H5Sclose(space), H5Aclose(version), H5Sclose(scalar), H5Tclose(text);
}

}  // namespace corvane::testing_support
