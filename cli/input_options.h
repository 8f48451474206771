// How the commands that read an OD file choose its shape (--od-format,
// --long-layout), and the one way they read it.
#pragma once

#include <string>
#include <vector>

#include "core/od_formats.h"

namespace corvane::cli {

// When args[i] is --od-format or --long-layout, takes it and its value
// (moving i to the value) and gives true; `error` is then set when the
// value is missing or unknown. Gives false for any other option.
bool TakeInputOption(const std::vector<std::string>& args, size_t& i, ODInputChoice& choice, std::string& error);

// Reads the OD file as chosen. Gives kExitOk when it was accepted, else
// prints its message on stderr and gives the exit status it means.
int ReadODForCommand(const std::string& path, ODStore& store, const ODInputChoice& choice);

}  // namespace corvane::cli
