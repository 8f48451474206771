// How the commands that read an OD file choose its shape (--od-format,
// --long-layout) and the memory its store may take (--max-memory), and the
// one way they read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/formats/group_reader.h"
#include "core/formats/od_formats.h"
#include "core/store/group_table.h"

namespace corvane::cli {

struct InputOptions {
  ODInputChoice Choice;
  ReadOptions Read;
};

// When args[i] is --od-format, --long-layout, --max-memory, --omx-lookup or
// --omx-matrices, takes it and its value (moving i to the value) and gives true; `error` is then set
// when the value is missing or unknown. Gives false for any other option.
bool TakeInputOption(const std::vector<std::string>& args, size_t& i, InputOptions& input, std::string& error);

// A byte count as --max-memory takes it: decimal digits, then K, M, G or T
// (any case; powers of 1024) or nothing. False for anything else, 0, or a
// count beyond 64 bits.
[[nodiscard]] bool ParseByteCount(std::string_view text, uint64_t& bytes);

// The same for --group-layout.
bool TakeGroupOption(const std::vector<std::string>& args, size_t& i, GroupReadOptions& options, std::string& error);

// A rejected or unreadable read on stderr: its message, then an empty line
// and its details, how to read a file that looks like a long table, and
// how to raise the memory budget for one that needs more.
void PrintRejection(const ReadResult& read, const InputOptions& input);

// Gives a command's store's values back as it goes out of scope, on the
// threads its read used (ReleaseFlows): declared just after the store.
class ReleaseAtEnd {
 public:
  ReleaseAtEnd(ODStore& store, const InputOptions& input) : store_(store), threads_(ReadThreadCount(input.Read)) {}
  ~ReleaseAtEnd() { ReleaseFlows(store_, threads_); }
  ReleaseAtEnd(const ReleaseAtEnd&) = delete;
  ReleaseAtEnd& operator=(const ReleaseAtEnd&) = delete;

 private:
  ODStore& store_;
  int threads_;
};

// Reads the OD file as chosen. Gives kExitOk when it was accepted, with
// its notices in `notices`; else prints its message and details on stderr
// and gives the exit status it means.
int ReadODForCommand(const std::string& path, ODStore& store, const InputOptions& input, std::vector<Notice>& notices);
int ReadODForCommand(const std::string& path, ODStore& store, const InputOptions& input);

// Reads the group file into `groups` and gives the read's result. When it
// is accepted, its notices and what it and `store` say of each other are
// added to `notices`.
[[nodiscard]] ReadResult ReadGroupsForCommand(const std::string& path, const GroupReadOptions& options,
                                              const ODStore& store, GroupTable& groups, std::vector<Notice>& notices);

// The same in two steps, so that the group file can be read while the OD
// file is: `read` is what ReadGroupDefFile gave for `groups`.
void AddGroupNotices(const ReadResult& read, const ODStore& store, const GroupTable& groups, std::vector<Notice>& notices);

}  // namespace corvane::cli
