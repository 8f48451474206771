/*
 * Turns an error value into its reason text, trying the program's own tables first and the
 * system's wording last. WriteErrorText looks for a text specific to writes and hands the rest to
 * SystemErrorText, which tries CommonErrnoText and then platform::SystemWording. A Windows code
 * skips both tables, since its numbers are not errno values.
 */
#include "core/platform/system_error.h"

#include <cerrno>

#include "core/messages/messages.h"
#include "core/platform/platform.h"

namespace corvane {

bool CommonErrnoText(int errnoValue, std::string& text) {
  std::string_view found;
  switch (errnoValue) {
    case ENOENT: found = messages::kReasonNotFound; break;
    case EACCES:
    case EPERM: found = messages::kReasonAccessDenied; break;
    case EISDIR: found = messages::kReasonIsFolder; break;
    case ENOTDIR: found = messages::kReasonNotAFolder; break;
    case kNotRegularFile: found = messages::kReasonNotRegularFile; break;
    case ENAMETOOLONG: found = messages::kReasonPathTooLong; break;
    case ELOOP: found = messages::kReasonLinkLoop; break;
    case EIO: found = messages::kReasonIoError; break;
    case ENOMEM: found = messages::kReasonOutOfMemory; break;
    case EMFILE:
    case ENFILE: found = messages::kReasonTooManyOpenFiles; break;
    // text keeps what the caller had in it.
    default: return false;
  }
  text.assign(found);
  return true;
}

std::string SystemErrorText(SystemError error) {
  std::string text;
  if (error.Source == SystemError::Kind::Errno && CommonErrnoText(static_cast<int>(error.Code), text)) return text;
  // "No error" ends here with an empty string and is not passed to SystemWording.
  if (!error) return text;
  return platform::SystemWording(error);
}

std::string WriteErrorText(SystemError error) {
  if (error.Source == SystemError::Kind::Errno) {
    std::string_view found;
    switch (error.Code) {
      case ENOSPC: found = messages::kReasonDiskFull; break;
#ifdef EDQUOT  // POSIX only
      case EDQUOT: found = messages::kReasonQuotaExceeded; break;
#endif
      case EFBIG: found = messages::kReasonFileTooLarge; break;
      // EIO is in the common table too; this switch runs first, so a failed write gets its own
      // text.
      case EIO: found = messages::kReasonWriteIoError; break;
      case EBADF: found = messages::kReasonNotOpenForWriting; break;
      case EPIPE: found = messages::kReasonOutputClosed; break;
      default: break;
    }
    if (!found.empty()) return std::string(found);
  }
  return SystemErrorText(error);
}

std::string SystemErrorText(int errnoValue) { return SystemErrorText(SystemError::FromErrno(errnoValue)); }

}  // namespace corvane
