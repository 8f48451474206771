// Text inputs that the line readers do not read as they stand: UTF-16
// (with its byte-order mark, as Excel's 「Unicode テキスト」 saves) and, for
// the readers that know only commas, TAB-separated text. Such an input is
// made over once, in memory, into the UTF-8 or comma form the readers know;
// every other input is left alone after a look at its first bytes.
#pragma once

#include <string>

#include "core/platform/byte_source.h"

namespace corvane {

enum class TabInput {
  Keep,      // the reader tells TABs from commas itself
  ToCommas,  // a TAB-separated input becomes comma-separated
};

enum class TextRemake {
  None,       // the input is read as it stands
  Remade,     // `text` holds the input in a form the readers know
  ReadError,  // the input could not be read
};

// Whether `source` needs remaking and, when it does, the remade text: a
// UTF-16 input (LE or BE, by its byte-order mark) decoded to UTF-8, an
// unpaired surrogate as U+FFFD; with ToCommas, an input whose first line
// with a TAB or a comma has TABs and no comma gets commas for its TABs, and
// a cell holding a comma (and no quote) is put in quotes so that it stays
// one cell.
TextRemake RemakeText(const ByteSource& source, TabInput tabs, std::string& text);

}  // namespace corvane
