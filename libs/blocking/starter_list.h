// The built-in starter list and the list record built from it.
#pragma once

#include <string_view>
#include <vector>

#include "blocking/filter_list.h"

namespace tessary::blocking {

// The list text: 385 lines, each ending with "\n".
extern const std::string_view kStarterListText;

// The built-in list as its only element ("bundled:tessary-trackers",
// enabled), or nothing if its text failed the list checks.
std::vector<FilterList> builtin_filter_lists();

}  // namespace tessary::blocking
