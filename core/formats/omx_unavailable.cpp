// The OMX calls of a build without HDF5 (the Windows cross-build): each
// says so plainly, and the rest of the program works as before.
#include "core/formats/omx_file.h"

#include "core/messages/messages.h"

namespace corvane {

bool OmxAvailable() { return false; }

ReadResult ReadOmxSource(const ByteSource&, const std::string&, ODStore& store, const ReadOptions&, const OmxChoice&) {
  store = ODStore();
  return ReadResult{ReadStatus::Rejected, std::string(messages::kOmxUnavailable)};
}

bool ListOmxContents(const ByteSource&, const std::string&, OmxContents& contents, std::string& message) {
  contents = OmxContents();
  message = messages::kOmxUnavailable;
  return false;
}

bool WriteOmxFile(const std::string&, const ODStore&, std::string& message, SystemError*) {
  message = messages::kOmxUnavailable;
  return false;
}

}  // namespace corvane
