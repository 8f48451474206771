// corvane-bench-files OUT_DIR [--small]: writes the benchmark's input files.
// --small writes only the 2 MB file and the group file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench_files.h"

namespace {

// Fills one output directory with the benchmark's CSV inputs and stops at the first file that
// fails. Each file's bytes are built whole in memory by the generators and then handed to one
// shared writing step. Matrix files come from a table of names and shapes, where a flag marks
// those that small mode keeps. Group files, one long table and two sparse long tables follow.
struct Named {
  const char* FileName;
  corvane::bench::ODFileShape Shape;
  bool Small;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: corvane-bench-files OUT_DIR [--small]\n";
    return 2;
  }
  const std::string dir = argv[1];
  // Only the second argument is compared, so --small has to come directly after OUT_DIR.
  const bool smallOnly = argc > 2 && std::strcmp(argv[2], "--small") == 0;
  using corvane::bench::ODFileShape;
  const Named files[] = {
      {"od_500x4_cp932.csv", ODFileShape{500, 4, true, true, false, 1}, true},
      {"od_1000x10_cp932_own.csv", ODFileShape{1000, 10, true, true, true, 2}, false},
      {"od_3000x10_cp932.csv", ODFileShape{3000, 10, true, true, false, 3}, false},
      {"od_3000x10_utf8_lf_own.csv", ODFileShape{3000, 10, false, false, true, 4}, false},
      {"od_10000x1_cp932.csv", ODFileShape{10000, 1, true, true, false, 5}, false},
  };
  // A failed open leaves the stream in an error state and makes the write do nothing, so the
  // single check afterwards covers both. Binary mode keeps the generated line endings and encoded
  // bytes as they are.
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::cerr << "cannot write " << dir << "/" << name << "\n";
      std::exit(2);
    }
  };
  for (const Named& file : files) {
    if (smallOnly && !file.Small) continue;
    write(file.FileName, corvane::bench::MakeODFile(file.Shape));
  }
  write("groups_10000.csv", corvane::bench::MakeGroupFile(10000, 50));
  write("groups_3000x100.csv", corvane::bench::MakeGroupFile(3000, 100));
  if (!smallOnly) {
    std::vector<std::string> codes;
    for (int32_t i = 0; i < corvane::bench::kLongTableZones; ++i) codes.push_back(corvane::bench::LongTableCode(i));
    write("long_3000x3000x2.csv", corvane::bench::MakeLongTable());
    write("groups_long_3000x100.csv", corvane::bench::MakeGroupFile(codes, 100));
    // Sparse long tables: mesh OD data, and commuting between municipalities.
    struct Sparse {
      const char* Table;
      const char* Groups;
      int32_t Zones;
      int64_t Pairs;
      std::string (*Code)(int32_t);
    } const sparse[] = {
        {"long_mesh_200000x2m.csv", "groups_mesh_200000x100.csv", 200000, 2000000, corvane::bench::MeshCode},
        {"long_census_1896x270314.csv", "groups_census_1896x100.csv", 1896, 270314, corvane::bench::LongTableCode},
    };
    // The same Code function names the zones in the table and in its group file, so their codes
    // agree.
    for (const Sparse& table : sparse) {
      std::vector<std::string> names;
      for (int32_t i = 0; i < table.Zones; ++i) names.push_back(table.Code(i));
      write(table.Table, corvane::bench::MakeSparseLongTable(table.Zones, table.Pairs, table.Code));
      write(table.Groups, corvane::bench::MakeGroupFile(names, 100));
    }
  }
  return 0;
}
