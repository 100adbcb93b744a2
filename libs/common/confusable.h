// Unicode's confusable skeletons: texts that look alike to a reader have
// the same skeleton ("раураl" written with Cyrillic letters and "paypal",
// "rn" and "m"), one process-wide spoof checker computing them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessary {

// The skeleton of UTF-8 `text`, in UTF-8. A skeleton maps every character
// to the one its look-alikes share ("m" to "rn", "0" to "O", "I" to "l"), so
// it is compared with other skeletons, never with plain text. nullopt when
// it cannot be computed: text that is not UTF-8, or a failure of the
// checker.
std::optional<std::string> confusable_skeleton(std::string_view text);

}  // namespace tessary
