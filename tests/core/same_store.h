// Comparing two stores whole, for the tests whose reads must agree.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/store/od_store.h"

namespace corvane {

// Every record, name and number of `b` equals that of `a`.
inline void ExpectSameStore(const ODStore& a, const ODStore& b) {
  // The value from b goes first in each check, so in a failure report a is the side to read as the
  // expected one.
  EXPECT_EQ(b.DataSetCount(), a.DataSetCount());
  EXPECT_EQ(b.FlowTotal(), a.FlowTotal());
  EXPECT_EQ(b.RowTotal(), a.RowTotal());
  EXPECT_EQ(b.ColTotal(), a.ColTotal());
  // The loop indexes both vectors by the size of a, so unequal sizes must stop here. The assertion
  // returns from this helper only; the calling test goes on.
  ASSERT_EQ(b.DataSets.size(), a.DataSets.size());
  for (size_t d = 0; d < a.DataSets.size(); ++d) {
    SCOPED_TRACE("data set " + std::to_string(d));
    const DataSetInfo& x = a.DataSets[d];
    const DataSetInfo& y = b.DataSets[d];
    EXPECT_EQ(y.Name, x.Name);
    EXPECT_EQ(y.RowCount, x.RowCount);
    EXPECT_EQ(y.ColCount, x.ColCount);
    EXPECT_EQ(y.CellCount, x.CellCount);
    EXPECT_EQ(y.FlowStart, x.FlowStart);
    EXPECT_EQ(y.RowNameStart, x.RowNameStart);
    EXPECT_EQ(y.ColNameStart, x.ColNameStart);
  }
  EXPECT_EQ(b.RowNames, a.RowNames);
  EXPECT_EQ(b.ColNames, a.ColNames);
  EXPECT_EQ(b.IntraFlows, a.IntraFlows);
  // Comparing to a bool first makes a failure print this message instead of the values of both
  // operands.
  EXPECT_TRUE(b.Flows == a.Flows) << "the flows differ";
  EXPECT_EQ(b.Decimals, a.Decimals);
  EXPECT_EQ(b.MicroIntraFlows, a.MicroIntraFlows);
  EXPECT_TRUE(b.MicroFlows == a.MicroFlows) << "the flows kept in millionths differ";
}

}  // namespace corvane
