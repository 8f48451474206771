/*
 * Turns format names into enum values and sends an input to the reader for its format. ReadODInput
 * passes through ReadFromFile to ReadODSourceAs, which picks the reader; the bytes are looked at
 * for a signature only when the choice is Auto.
 */
#include "od_formats.h"

#include <cstring>

#include "text_output.h"
#include "omx_file.h"
#include "read_file.h"

namespace corvane {

// Names match exactly, case included; for an unknown one `format` keeps its value.
bool ParseODFormat(std::string_view name, ODFormat& format) {
  if (name == "auto") {
    format = ODFormat::Auto;
  } else if (name == "matrix") {
    format = ODFormat::Matrix;
  } else if (name == "long") {
    format = ODFormat::Long;
  } else if (name == "omx") {
    format = ODFormat::Omx;
  } else {
    return false;
  }
  return true;
}

bool HasHdf5Signature(const ByteSource& source) {
  static constexpr char kSignature[8] = {'\x89', 'H', 'D', 'F', '\r', '\n', '\x1a', '\n'};
  // The signature may stand at 0, 512, 1024, 2048 and so on. Offset 0 needs its own step, as
  // doubling it would never move on. A source of 1032 bytes is tested at 0, 512 and 1024, where
  // the last test just fits.
  for (uint64_t at = 0; at + sizeof kSignature <= source.Size(); at = at == 0 ? 512 : at * 2) {
    char bytes[sizeof kSignature];
    if (source.ReadAt(at, bytes, sizeof bytes) == sizeof bytes && std::memcmp(bytes, kSignature, sizeof bytes) == 0) {
      return true;
    }
  }
  return false;
}

ReadResult ReadODSourceAs(const ByteSource& source, const std::string& path, ODStore& store, const ODInputChoice& choice,
                          const ReadOptions& options) {
  ODFormat format = choice.Format;
  if (format == ODFormat::Auto) format = HasHdf5Signature(source) ? ODFormat::Omx : ODFormat::Matrix;
  switch (format) {
    case ODFormat::Omx:
      // This reader gets the path, not `source`, so both must name the same input.
      return ReadOmxFile(path, store);
    case ODFormat::Long:
      return ReadLongTableSource(source, store, choice.Layout, options);
    case ODFormat::Auto:
    case ODFormat::Matrix:
      break;
  }
  return ReadODSource(source, store, options);
}

ReadResult ReadODInput(const std::string& path, ODStore& store, const ODInputChoice& choice, const ReadOptions& options) {
  return ReadFromFile(path, store, [&](const ByteSource& source, ODStore& target) {
    return ReadODSourceAs(source, path, target, choice, options);
  });
}

bool ParseODOutputFormat(std::string_view name, ODOutputFormat& format) {
  if (name == "csv") {
    format = ODOutputFormat::Matrix;
  } else if (name == "omx") {
    format = ODOutputFormat::Omx;
  } else {
    return false;
  }
  return true;
}

ODOutputFormat DefaultODOutputFormat(std::string_view path) {
  return EndsWithIgnoringAsciiCase(path, ".omx") ? ODOutputFormat::Omx : ODOutputFormat::Matrix;
}

}  // namespace corvane
