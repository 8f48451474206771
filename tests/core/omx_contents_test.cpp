// The lookups and matrices of OMX files that h5py writes, as the reading
// choice lists them, and the files that are refused with the read's reason.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/formats/omx_file.h"
#include "core/formats/read_file.h"
#include "../scratch_folder.h"

namespace corvane {
namespace {

class OmxContentsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testing_support::ScratchFolder("omx-contents-");
    const std::string command = std::string("\"") + CORVANE_OUTSIDE_PYTHON + "\" \"" + CORVANE_OMX_FILES_SCRIPT +
                                "\" \"" + folder_->Path() + "\"";
    written_ = std::system(command.c_str()) == 0;
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(written_) << "h5py did not write the files"; }

  static std::string Path(const char* name) { return folder_->Path() + "/" + name; }
  static bool List(const std::string& path, OmxContents& contents, std::string& message) {
    SystemError error;
    const auto source = FileByteSource::Open(path, error);
    EXPECT_NE(source, nullptr) << path;
    return source != nullptr && ListOmxContents(*source, path, contents, message);
  }

  static testing_support::ScratchFolder* folder_;
  static bool written_;
};

testing_support::ScratchFolder* OmxContentsTest::folder_ = nullptr;
bool OmxContentsTest::written_ = false;

struct Lookup {
  std::string Name;
  uint64_t Length;
  bool Fits;
  std::vector<std::string> First;
};
struct Matrix {
  std::string Name;
  bool Fits;
  bool MayBeLeftOut = false;  // its type can hold a value the read leaves it out for
};

TEST_F(OmxContentsTest, ListsLookupsAndMatricesInTheOrderTheReaderTakesThem) {
  const struct {
    const char* File;
    uint64_t Zones;
    std::vector<Lookup> Lookups;
    std::vector<Matrix> Matrices;
  } cases[] = {
      {"ordered.omx", 3,
       {{"zone_names", 3, true, {"101", "7", "30000"}},
        {"short", 2, false, {}},  // not of the matrices' size
        {"taz", 3, true, {"1", "2", "3"}}},
       {{"zeta", true}, {"alpha", true, true}, {"small", false} /* 2 × 2 under SHAPE 3 × 3 */, {"words", false} /* text */}},
      // Without creation order, by name; no lookup group at all.
      {"by_name.omx", 3, {}, {{"am", true}, {"pm", true}}},
      // The listing reads no value: a float or a 64-bit integer may hold
      // one the read leaves the matrix out for, an int32 never does.
      {"skims.omx", 3, {}, {{"trips", true}, {"time", true, true}, {"big", true, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    OmxContents contents;
    std::string message;
    ASSERT_TRUE(List(Path(c.File), contents, message)) << message;
    EXPECT_EQ(message, "");
    EXPECT_EQ(contents.Zones, c.Zones);
    ASSERT_EQ(contents.Lookups.size(), c.Lookups.size());
    for (size_t i = 0; i < c.Lookups.size(); ++i) {
      EXPECT_EQ(contents.Lookups[i].Name, c.Lookups[i].Name);
      EXPECT_EQ(contents.Lookups[i].Length, c.Lookups[i].Length) << c.Lookups[i].Name;
      EXPECT_EQ(contents.Lookups[i].Fits, c.Lookups[i].Fits) << c.Lookups[i].Name;
      EXPECT_EQ(contents.Lookups[i].First, c.Lookups[i].First) << c.Lookups[i].Name;
    }
    ASSERT_EQ(contents.Matrices.size(), c.Matrices.size());
    for (size_t i = 0; i < c.Matrices.size(); ++i) {
      EXPECT_EQ(contents.Matrices[i].Name, c.Matrices[i].Name);
      EXPECT_EQ(contents.Matrices[i].Fits, c.Matrices[i].Fits) << c.Matrices[i].Name;
      EXPECT_EQ(contents.Matrices[i].MayBeLeftOut, c.Matrices[i].MayBeLeftOut) << c.Matrices[i].Name;
    }
  }
}

// What the listing cannot know, the read finds: the skim with an infinite
// value is left out, the int64 matrix of values in range is read.
TEST_F(OmxContentsTest, TheReadLeavesOutAMatrixTheListingMarksAsMaybe) {
  SystemError error;
  const std::string path = Path("skims.omx");
  const auto source = FileByteSource::Open(path, error);
  ASSERT_NE(source, nullptr);
  ODStore store;
  const ReadResult read = ReadOmxSource(*source, path, store);
  ASSERT_TRUE(read.Ok()) << read.Message;
  std::vector<std::string> names;
  for (const DataSetInfo& d : store.DataSets) names.push_back(d.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"trips", "big"}));
}

TEST_F(OmxContentsTest, AFileThatIsNotOmxGivesTheReadsReason) {
  const std::string text = Path("od.csv");
  std::ofstream(text, std::ios::binary) << "D,A\r\nA,1\r\n";
  const struct {
    std::string Path;
    const char* Reason;
  } cases[] = {
      {Path("no_shape.omx"), "OMX_VERSION か SHAPE の属性がありません。"},
      {text, "HDF5 のファイルではありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    OmxContents contents;
    std::string message;
    EXPECT_FALSE(List(c.Path, contents, message));
    EXPECT_EQ(message, messages::NotOmx(c.Path, c.Reason));
    EXPECT_TRUE(contents.Matrices.empty());
  }
}

}  // namespace
}  // namespace corvane
