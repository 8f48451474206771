/*
 * Builds OD matrix, group and long-table files in memory as strings, using no clock or outside
 * source of chance, so equal arguments give equal bytes. Matrix cells come from a seeded generator
 * and depend on the order in which they are drawn. Long-table values are hashes of their indexes,
 * so a checker can recompute a single cell without reading the file. Names start in UTF-8, and one
 * helper converts them to Windows-31J, throwing when that fails.
 */
#include "bench_files.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "core/platform/platform.h"

namespace corvane::bench {
namespace {

// xorshift64*: small, fast and the same everywhere.
class Random {
 public:
  // Seed 0 gives state 1; a state of 0 would stay 0 through every shift and XOR.
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }

 private:
  uint64_t state_;
};

void AppendNumber(std::string& out, uint64_t value) {
  // The largest uint64_t has 20 digits, so the buffer cannot run out. to_chars writes no
  // terminator, hence the append by range.
  char buffer[24];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, end);
}

}  // namespace

std::string ZoneName(int32_t i) {
  static const char* const kStems[] = {"表町", "能登", "十日町", "ソ原", "髙田", "①丁目", "札幌市中央区", "港"};
  std::string name = kStems[i % 8];
  AppendNumber(name, static_cast<uint64_t>(i) + 1);
  return name;
}

std::string DataSetName(int32_t d) {
  static const char* const kPurposes[] = {"全目的", "通勤", "通学", "業務", "私事"};
  std::string name = "平成";
  // Five purposes share a year, then the year moves on by 5: d = 7 gives 22 + 5 = 27 and purpose
  // 2, 平成27年_通学.
  AppendNumber(name, 22 + static_cast<uint64_t>(d / 5) * 5);
  name += "年_";
  name += kPurposes[d % 5];
  return name;
}

std::string ToWindows31J(const std::string& utf8) {
  std::string out;
  if (!platform::EncodeWindows31J(utf8, out)) throw std::runtime_error("text without a CP932 form");
  return out;
}

std::string MakeODFile(const ODFileShape& shape) {
  auto encode = [&](const std::string& utf8) { return shape.Windows31J ? ToWindows31J(utf8) : utf8; };
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(shape.Zones));
  for (int32_t i = 0; i < shape.Zones; ++i) names.push_back(encode(ZoneName(i)));
  const char* lineEnd = shape.CrLf ? "\r\n" : "\n";
  const std::string intraHeading = encode("自地区内");

  Random random(shape.Seed);
  std::string out;
  out.reserve(static_cast<size_t>(shape.Zones) * static_cast<size_t>(shape.Zones) * static_cast<size_t>(shape.DataSets) * 21 / 10 +
              (1 << 20));
  for (int32_t d = 0; d < shape.DataSets; ++d) {
    if (d > 0) out += lineEnd;  // the separator line
    out += encode(DataSetName(d));
    for (const std::string& name : names) {
      out += ',';
      out += name;
    }
    if (shape.IntraColumn) {
      out += ",,";
      out += intraHeading;
    }
    out += lineEnd;
    for (int32_t r = 0; r < shape.Zones; ++r) {
      out += names[static_cast<size_t>(r)];
      uint64_t own = 0;
      for (int32_t c = 0; c < shape.Zones; ++c) {
        out += ',';
        // One draw per cell, the diagonal included, so the encoding, line ends and own-zone column
        // leave the numbers unchanged. The kind is draw % 100 and the size comes from the bits
        // above the lowest 8: draw 25,696 is kind 96, and 25,696 >> 8 = 100 gives 10 + 100 % 90 =
        // 20.
        const uint64_t draw = random.Next() >> 33;  // 31 random bits
        const uint64_t kind = draw % 100;
        uint64_t value = 0;
        if (r == c) {
          value = 1000 + draw % 50000;
          own = value;
        } else if (kind < 75) {
          value = 0;
        } else if (kind < 95) {
          value = 1 + (draw >> 8) % 9;
        } else if (kind < 99) {
          value = 10 + (draw >> 8) % 90;
        } else {
          value = 100 + (draw >> 8) % 9900;
        }
        AppendNumber(out, value);
      }
      if (shape.IntraColumn) {
        out += ",,";
        AppendNumber(out, own / 2);
      }
      out += lineEnd;
    }
  }
  return out;
}

std::string MakeGroupFile(int32_t zones, int32_t groups) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < zones; ++i) names.push_back(ZoneName(i));
  return MakeGroupFile(names, groups);
}

std::string MakeGroupFile(const std::vector<std::string>& names, int32_t groups) {
  const auto zones = static_cast<int32_t>(names.size());
  std::string utf8 = "地区";
  for (int32_t g = 0; g < groups; ++g) {
    utf8 += ",グループ";
    AppendNumber(utf8, static_cast<uint64_t>(g) + 1);
  }
  utf8 += "\r\n";
  for (int32_t i = 0; i < zones; ++i) {
    utf8 += names[static_cast<size_t>(i)];
    for (int32_t g = 0; g < groups; ++g) {
      utf8 += ',';
      // With 6 groups, zone 20 is marked in groups 2 and 0. A zone meeting both conditions in
      // group 0 still gets a single 1.
      if (g == i % groups || (g == 0 && i % 10 == 0)) utf8 += '1';
    }
    utf8 += "\r\n";
  }
  return ToWindows31J(utf8);
}

std::string LongTableCode(int32_t i) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%05d", 1000 + i * 3);
  return buffer;
}

int32_t LongTableValue(int32_t d, int32_t o, int32_t e) {
  // Unsigned arithmetic wraps by definition, so the hash is the same everywhere. For d = 1, o = 0,
  // e = 1 it is 40503 ^ 97 = 40534, not a multiple of 7, so the value is 40534 % 200 = 134.
  const uint32_t h = static_cast<uint32_t>(o) * 2654435761u ^ static_cast<uint32_t>(e) * 40503u ^ static_cast<uint32_t>(d) * 97u;
  if (o == e) return static_cast<int32_t>(h % 5000);
  return h % 7 == 0 ? 0 : static_cast<int32_t>(h % 200);
}

std::string MeshCode(int32_t i) {
  char buffer[16];
  // The parts count in steps of 6,400, 800, 100 and 1: i = 7,250 gives 5340, 1, 0 and 50, so
  // 53401050.
  std::snprintf(buffer, sizeof buffer, "%04d%d%d%02d", 5339 + i / 6400, (i / 800) % 8, (i / 100) % 8, i % 100);
  return buffer;
}

std::string MakeSparseLongTable(int32_t zones, int64_t pairs, std::string (*code)(int32_t)) {
  std::string text = "origin,destination,trips\r\n";
  const int64_t each = pairs / zones, extra = pairs % zones;
  std::vector<std::string> codes;
  for (int32_t i = 0; i < zones; ++i) codes.push_back(code(i));
  char buffer[64];
  for (int32_t o = 0; o < zones; ++o) {
    const int64_t k = each + (o < extra ? 1 : 0);
    for (int64_t j = 0; j < k; ++j) {
      // Steps of 37 zones apart (37 divides neither count), taken 7 at a
      // time round the origin's k, so that they come out of column order.
      const int64_t step = (j * 7) % k;
      // Step 0 comes first and is the origin itself. For k = 5 the steps run 0, 2, 4, 1, 3; a k
      // that is a multiple of 7 would repeat steps, and so pairs.
      const auto d = static_cast<int32_t>((o + step * 37) % zones);
      const auto value = static_cast<int32_t>((static_cast<uint32_t>(o) * 2654435761u ^ static_cast<uint32_t>(d) * 40503u) % 200 + 1);
      // snprintf returns the untruncated length, so a line must fit the buffer for the append to
      // stay inside it; two 8-digit codes and a 3-digit value take 23 bytes.
      const int n = std::snprintf(buffer, sizeof buffer, "%s,%s,%d\r\n", codes[static_cast<size_t>(o)].c_str(),
                                  codes[static_cast<size_t>(d)].c_str(), value);
      text.append(buffer, static_cast<size_t>(n));
    }
  }
  return text;
}

std::string MakeLongTable() {
  std::string text = "origin,destination,am,pm\r\n";
  text.reserve(size_t{180} << 20);
  char buffer[64];
  for (int32_t o = 0; o < kLongTableZones; ++o) {
    const std::string origin = LongTableCode(o);
    for (int32_t e = 0; e < kLongTableZones; ++e) {
      const int n = std::snprintf(buffer, sizeof buffer, "%s,%s,%d,%d\r\n", origin.c_str(), LongTableCode(e).c_str(),
                                  LongTableValue(0, o, e), LongTableValue(1, o, e));
      text.append(buffer, static_cast<size_t>(n));
    }
  }
  return text;
}

}  // namespace corvane::bench
