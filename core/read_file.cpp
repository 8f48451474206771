/*
 * Turns an errno value into the reason shown to the user and joins it to the path. Common codes
 * get fixed texts from the messages; the rest get the C library's wording.
 */
#include "read_file.h"

#include <cerrno>
#include <cstring>

namespace corvane {

std::string SystemErrorText(int error) {
  switch (error) {
    case ENOENT: return std::string(messages::kReasonNotFound);
    case EACCES:
    case EPERM: return std::string(messages::kReasonAccessDenied);
    case EISDIR: return std::string(messages::kReasonIsFolder);
    case ENOTDIR: return std::string(messages::kReasonNotAFolder);
    case ENAMETOOLONG: return std::string(messages::kReasonPathTooLong);
    case ELOOP: return std::string(messages::kReasonLinkLoop);
    case EIO: return std::string(messages::kReasonIoError);
    case ENOMEM: return std::string(messages::kReasonOutOfMemory);
    case EMFILE:
    case ENFILE: return std::string(messages::kReasonTooManyOpenFiles);
    default: {
      // The buffer lives only in this block, so the text is copied into a string before returning,
      // whichever pointer comes back.
      char buffer[256];
      // The GNU strerror_r gives a pointer that may or may not be `buffer`.
      return std::string(strerror_r(error, buffer, sizeof buffer));
    }
  }
}

std::string CannotOpenMessage(const std::string& path, int error) { return messages::CannotOpen(path, SystemErrorText(error)); }

}  // namespace corvane
