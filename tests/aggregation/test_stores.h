// Small stores and tables from text, for the aggregation tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "aggregation/selection.h"
#include "core/formats/group_reader.h"
#include "core/formats/od_reader.h"
#include "core/store/group_table.h"

namespace corvane::testing {

inline ODStore StoreOf(const std::string& text) {
  ODStore store;
  MemoryByteSource source(text);
  const ReadResult outcome = ReadODSource(source, store);
  EXPECT_TRUE(outcome.Ok()) << outcome.Message;
  return store;
}

inline GroupTable GroupsOf(const std::string& text) {
  GroupTable table;
  MemoryByteSource source(text);
  EXPECT_TRUE(ReadGroupDefSource(source, table).Ok());
  return table;
}

// A list of `texts` with the entries whose text is in `ticked` ticked.
inline ListSnapshot Ticked(const std::vector<std::string>& texts, const std::vector<std::string>& ticked) {
  ListSnapshot list{texts, std::vector<bool>(texts.size(), false)};
  for (size_t i = 0; i < texts.size(); ++i) {
    for (const std::string& t : ticked) {
      if (texts[i] == t) list.Ticked[i] = true;
    }
  }
  return list;
}

}  // namespace corvane::testing
