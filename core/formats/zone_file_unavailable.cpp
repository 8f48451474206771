// The zone file read of a build without GDAL (the Windows cross-build):
// it says so plainly, and the rest of the program works as before.
#include "core/formats/zone_file.h"

#include "core/messages/messages.h"

namespace corvane {

bool ZoneFilesAvailable() { return false; }

ReadResult ReadZoneFile(const std::string&, ZoneFile& file, ZoneTextEncoding) {
  file = ZoneFile();
  return ReadResult{ReadStatus::Rejected, std::string(messages::kZoneFilesUnavailable)};
}

}  // namespace corvane
