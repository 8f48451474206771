// The reading options as arguments (what a recipe and a workbook's notes
// keep of how a file was read) give back the choice they were made from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/formats/od_formats.h"

namespace corvane {
namespace {

// Plays an argument list into a fresh choice the way a command line would. ++i steps by one
// argument, so for {"--zone-key", "code"} to pass, the call itself has to move i on to "code".
ODInputChoice Taken(const std::vector<std::string>& args) {
  ODInputChoice choice;
  for (size_t i = 0; i < args.size(); ++i) {
    EXPECT_EQ(TakeODInputArg(args, i, choice), ODInputArgStatus::Taken) << args[i];
  }
  return choice;
}

// Compares field by field with EXPECT, so one run reports every field that differs. A field added
// to the choice has to be added here too, or its loss goes unnoticed.
void ExpectSame(const ODInputChoice& a, const ODInputChoice& b) {
  EXPECT_EQ(a.Format, b.Format);
  EXPECT_EQ(a.Layout, b.Layout);
  const LongColumnChoice &x = a.Columns, &y = b.Columns;
  EXPECT_EQ(x.Origin, y.Origin);
  EXPECT_EQ(x.Destination, y.Destination);
  EXPECT_EQ(x.DataSet, y.DataSet);
  EXPECT_EQ(x.SplitBy, y.SplitBy);
  EXPECT_EQ(x.OriginName, y.OriginName);
  EXPECT_EQ(x.DestinationName, y.DestinationName);
  EXPECT_EQ(x.Values, y.Values);
  EXPECT_EQ(x.Key, y.Key);
  EXPECT_EQ(x.HeaderLine, y.HeaderLine);
  EXPECT_EQ(x.AllGiven, y.AllGiven);
  EXPECT_EQ(a.Omx.Lookup, b.Omx.Lookup);
  EXPECT_EQ(a.Omx.Matrices, b.Omx.Matrices);
}

TEST(ODInputArgsTest, EveryChoiceComesBackFromItsArguments) {
  // A default choice makes no arguments, so an argument that is absent stands for the default.
  EXPECT_TRUE(ODInputArgs(ODInputChoice()).empty());

  ODInputChoice full;
  full.Format = ODFormat::Long;
  full.Layout = LongLayout::Stacked;
  // Fills by position: two members of one type swapped in the struct would still compile and
  // change what this line sets.
  full.Columns = {"O code", "D code", "年度", "手段", "O 名", "D 名", {"人数", "4"}, ZoneKey::Name, 3, true};
  full.Omx = {"zone_codes", {"car", "bus"}};
  ExpectSame(Taken(ODInputArgs(full)), full);

  // Each field alone, so that none rides on another.
  ODInputChoice names;
  names.Columns.OriginName = "発地名";
  ExpectSame(Taken(ODInputArgs(names)), names);
  ODInputChoice given;
  given.Columns.AllGiven = true;
  ExpectSame(Taken(ODInputArgs(given)), given);
  // --zone-key code given is not the default: it takes codes out of zone cells.
  ODInputChoice code;
  code.Columns.Key = ZoneKey::Code;
  EXPECT_EQ(ODInputArgs(code), (std::vector<std::string>{"--zone-key", "code"}));
  ExpectSame(Taken(ODInputArgs(code)), code);
}

TEST(ODInputArgsTest, OptionsThatCannotBeTaken) {
  // Each row starts at index 0 with a fresh choice, so no row depends on another. "--origin-col"
  // ends its list, so there is no value to take.
  const struct {
    std::vector<std::string> Args;
    ODInputArgStatus Status;
  } cases[] = {
      {{"--groups", "g.csv"}, ODInputArgStatus::NotReading},
      {{"--origin-col"}, ODInputArgStatus::MissingValue},
      {{"--od-format", "xls"}, ODInputArgStatus::BadValue},
      {{"--header-line", "0"}, ODInputArgStatus::BadValue},
      {{"--zone-key", "label"}, ODInputArgStatus::BadValue},
  };
  for (const auto& c : cases) {
    ODInputChoice choice;
    size_t i = 0;
    EXPECT_EQ(TakeODInputArg(c.Args, i, choice), c.Status) << c.Args[0];
  }
  ODInputChoice choice;
  // The values differ on purpose: a second "--origin-name-col" is refused, not taken as a
  // replacement. Both calls share one choice, which carries what the first one set.
  const std::vector<std::string> twice{"--origin-name-col", "a", "--origin-name-col", "b"};
  size_t i = 0;
  ASSERT_EQ(TakeODInputArg(twice, i, choice), ODInputArgStatus::Taken);
  // Index of the second option, set by hand so that the check does not rest on where the first
  // call left i.
  i = 2;
  EXPECT_EQ(TakeODInputArg(twice, i, choice), ODInputArgStatus::GivenTwice);
}

}  // namespace
}  // namespace corvane
