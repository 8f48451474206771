// A report request as a recipe's table: the data sets and the ticked
// entries by name, the method and its value boxes, the switches, and the
// comparison and each-area choices as corvane-report's options, so that
// `corvane-report run` makes the same report again.
#pragma once

#include <string>

#include "aggregation/report_request.h"
#include "core/formats/recipe_file.h"
#include "core/store/od_store.h"

namespace corvane {

// `store` is the store the request was made on; `baseFile`, the path of
// the file the comparison's base came from when that is not this store.
RecipeTable RecipeTableOf(const ODStore& store, const ReportRequest& request, const std::string& baseFile);

}  // namespace corvane
