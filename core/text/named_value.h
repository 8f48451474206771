// The words that name the values of a choice (an option's value, a setting).
#pragma once

#include <cstddef>
#include <string_view>

#include "core/text/text_output.h"

namespace corvane {

template <typename T>
struct NamedValue {
  std::string_view Name;
  T Value;
};

// Sets `value` to the one that `name` names among `names` and gives true;
// the case of ASCII letters does not matter. Gives false, `value` as it
// was, when none is named so.
template <typename T, size_t N>
[[nodiscard]] bool ParseNamedValue(std::string_view name, const NamedValue<T> (&names)[N], T& value) {
  for (const NamedValue<T>& named : names) {
    if (EqualsIgnoringAsciiCase(name, named.Name)) {
      value = named.Value;
      return true;
    }
  }
  return false;
}

}  // namespace corvane
