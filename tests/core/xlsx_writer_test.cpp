#include "core/formats/xlsx_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../scratch_folder.h"

namespace corvane {
namespace {

using testing_support::ScratchFolder;

// A sheet past Excel's rows or columns is refused before anything is
// written: an existing workbook of that name stays as it was.
TEST(XlsxWriterTest, SheetBeyondExcelsLimitsIsRefusedAndWritesNothing) {
  if (!XlsxAvailable()) GTEST_SKIP() << "built without libxlsxwriter";
  ScratchFolder folder("corvane-xlsx-");
  const std::string path = folder.Path() + "/t.xlsx";
  std::ofstream(path, std::ios::binary) << "old";
  std::string wide = "x";
  for (uint64_t c = 1; c < kXlsxMaxColumns + 1; ++c) wide += "\t1";
  std::string tall;
  for (uint64_t r = 0; r < kXlsxMaxRows + 1; ++r) tall += "1\r\n";
  struct Case {
    std::string_view text;
    const char* size;
  } cases[] = {{wide, "1 行 16385 列"}, {tall, "1048577 行 1 列"}};
  for (const Case& c : cases) {
    std::string message;
    EXPECT_FALSE(WriteXlsx({{"表", c.text, 1, 1, false}}, path, message));
    EXPECT_NE(message.find(c.size), std::string::npos) << message;
    EXPECT_NE(message.find("1,048,576 行、16,384 列"), std::string::npos) << message;
    EXPECT_EQ(std::filesystem::file_size(path), 3u);
  }
  // At the limit itself it is written.
  std::string message;
  std::string full = "x";
  for (uint64_t c = 1; c < kXlsxMaxColumns; ++c) full += "\t1";
  EXPECT_TRUE(WriteXlsx({{"表", full, 1, 1, false}}, path, message)) << message;
}

}  // namespace
}  // namespace corvane
