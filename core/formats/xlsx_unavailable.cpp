// A build without libxlsxwriter: every workbook is refused with a message.
#include "core/formats/xlsx_writer.h"
#include "core/messages/messages.h"

namespace corvane {

std::vector<std::string> ValidSheetNames(const std::vector<std::string>& names) { return names; }

bool XlsxAvailable() { return false; }

bool WriteXlsx(const std::vector<XlsxSheet>&, const std::string&, std::string& message) {
  message = messages::kXlsxUnavailable;
  return false;
}

}  // namespace corvane
