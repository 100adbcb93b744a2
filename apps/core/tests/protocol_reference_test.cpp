// The protocol reference, docs/protocol.md, documents every method the core
// serves, each once, in the order of the method table: a method added,
// renamed or dropped on one side only fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/dispatch.h"

namespace tessary::core {
namespace {

// The methods the reference documents, in its order: the name of every
// heading line "### `name`".
std::vector<std::string> documented_methods(std::istream& reference) {
  constexpr std::string_view kOpening = "### `";
  std::vector<std::string> names;
  std::string line;
  while (std::getline(reference, line)) {
    if (line.starts_with(kOpening) && line.size() > kOpening.size() + 1 && line.ends_with('`')) {
      names.push_back(line.substr(kOpening.size(), line.size() - kOpening.size() - 1));
    }
  }
  return names;
}

TEST(ProtocolReference, DocumentsEveryServedMethodOnceInTableOrder) {
  std::ifstream reference(TESSARY_PROTOCOL_REFERENCE);
  ASSERT_TRUE(reference.is_open()) << TESSARY_PROTOCOL_REFERENCE;
  const std::vector<std::string> documented = documented_methods(reference);
  const std::vector<std::string> served(served_methods().begin(), served_methods().end());

  const std::set<std::string> documented_set(documented.begin(), documented.end());
  const std::set<std::string> served_set(served.begin(), served.end());
  for (const std::string& name : served_set) {
    EXPECT_TRUE(documented_set.contains(name)) << "served but not documented: " << name;
  }
  for (const std::string& name : documented_set) {
    EXPECT_TRUE(served_set.contains(name)) << "documented but not served: " << name;
  }
  EXPECT_EQ(documented_set.size(), documented.size()) << "a method is documented twice";
  EXPECT_EQ(documented, served);
}

}  // namespace
}  // namespace tessary::core
