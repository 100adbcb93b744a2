#include "common/json_repeated_keys.h"

#include <unordered_set>

#include "common/keyed_hash.h"

namespace tessary::json {

// The members by index, not by text: adding a member may move the others.
class RepeatedKeyCheck::KeySet {
 public:
  KeySet(const std::vector<Object::Member>& members, std::size_t expected)
      : indices_(expected, KeyHash{&members}, KeyEqual{&members}) {}
  // Adds the member's key; false when an earlier member has that key.
  bool insert(std::size_t index) { return indices_.insert(index).second; }

 private:
  struct KeyHash {
    const std::vector<Object::Member>* members;
    std::size_t operator()(std::size_t i) const { return KeyedStringHash{}((*members)[i].first); }
  };
  struct KeyEqual {
    const std::vector<Object::Member>* members;
    bool operator()(std::size_t a, std::size_t b) const {
      return (*members)[a].first == (*members)[b].first;
    }
  };
  std::unordered_set<std::size_t, KeyHash, KeyEqual> indices_;
};

void RepeatedKeyCheck::DropKeySet::operator()(KeySet* set) const { delete set; }

bool RepeatedKeyCheck::repeats_in_set(const std::vector<Object::Member>& members, std::size_t last) {
  if (!seen_) {
    seen_.reset(new KeySet(members, 2 * kFewKeys));
    for (std::size_t i = 0; i < last; ++i) seen_->insert(i);
  }
  return !seen_->insert(last);
}

}  // namespace tessary::json
