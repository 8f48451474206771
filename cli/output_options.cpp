#include "output_options.h"

#include <iostream>

#include "commands.h"

namespace corvane::cli {

bool TakeOutputOption(const std::vector<std::string>& args, size_t& i, OutputChoice& choice, std::string& error) {
  const std::string& option = args[i];
  if (option != "--encoding" && option != "--format") return false;
  if (i + 1 >= args.size()) {
    error = option + " の値がありません。 (" + option + " needs a value.)";
    return true;
  }
  const std::string& value = args[++i];
  if (option == "--encoding") {
    OutputEncoding encoding = OutputEncoding::Utf8;
    if (choice.Encoding) {
      error = option + " は一度だけ指定してください。 (" + option + " may be given once.)";
    } else if (!ParseOutputEncoding(value, encoding)) {
      error = "--encoding は utf-8、utf-8-bom、cp932 のどれかです: " + value + " (--encoding is utf-8, utf-8-bom or cp932.)";
    } else {
      choice.Encoding = encoding;
    }
    return true;
  }
  if (choice.FormatGiven) {
    error = option + " は一度だけ指定してください。 (" + option + " may be given once.)";
  } else if (!ParseTableFormat(value, choice.Format)) {
    error = "--format は tsv か csv です: " + value + " (--format is tsv or csv.)";
  } else {
    choice.FormatGiven = true;
  }
  return true;
}

OutputEncoding ChosenEncoding(const OutputChoice& choice, const std::string& path) {
  if (choice.Encoding) return *choice.Encoding;
  return path.empty() ? OutputEncoding::Utf8 : DefaultOutputEncoding(path);
}

int WriteTable(const std::optional<std::string>& path, const std::string& tabText, const OutputChoice& choice) {
  const std::string text = TableText(tabText, choice.Format);
  std::string message;
  if (path) {
    if (!WriteOutputFile(*path, text, ChosenEncoding(choice, *path), message)) {
      std::cerr << message;
      return kExitUsage;
    }
    return kExitOk;
  }
  std::string bytes;
  if (!EncodeOutputText(text, ChosenEncoding(choice, std::string()), bytes, message)) {
    std::cerr << message;
    return kExitUsage;
  }
  std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::cout.flush();
  return std::cout ? kExitOk : kExitRejected;
}

}  // namespace corvane::cli
