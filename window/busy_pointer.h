// The busy pointer as a scope: it is up from construction until Release()
// or the end of the scope, whichever comes first, so that an exception or an
// early return can never leave it up.
#pragma once

#include "platform.h"

namespace corvane {

class BusyPointer {
 public:
  explicit BusyPointer(Platform& platform) : platform_(&platform) { platform_->SetBusyCursor(); }
  ~BusyPointer() { Release(); }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;

  // Restores the default pointer now; the end of the scope then does nothing.
  void Release() {
    if (platform_ != nullptr) platform_->RestoreCursor();
    platform_ = nullptr;
  }

 private:
  Platform* platform_;
};

}  // namespace corvane
