// Finding a key given twice in one object while the JSON reader reads it
// (for request parameters, where a repeated key is refused).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/json.h"

namespace tessary::json {

// The keys of one object as they are read. The few keys of a usual object are
// compared with each other directly, and most not even that: equal keys have
// equal sketches (a bit picked by length and first byte), so only a key whose
// sketch an earlier key shares is compared. From kFewKeys keys on, a set of
// them hashed with the process's keyed hash takes over, so that an object
// with a great many keys costs time in proportion to them whatever keys a
// line chooses.
class RepeatedKeyCheck {
 public:
  // Whether the key of the member just added was given before in the object.
  bool last_key_repeats(const std::vector<Object::Member>& members) {
    const std::size_t last = members.size() - 1;
    if (last >= kFewKeys) [[unlikely]] return repeats_in_set(members, last);
    const std::string& key = members[last].first;
    const std::uint64_t sketch = sketch_of(key);
    const bool may_repeat = (sketches_ & sketch) != 0;
    sketches_ |= sketch;
    if (!may_repeat) return false;
    for (std::size_t i = 0; i < last; ++i) {
      if (members[i].first == key) return true;
    }
    return false;
  }

 private:
  static constexpr std::size_t kFewKeys = 16;

  // One bit of 64 picked by the key's length and first byte (the string's
  // terminating zero for the empty key).
  static std::uint64_t sketch_of(const std::string& key) {
    const std::size_t mix = key.size() * 31 + static_cast<unsigned char>(key.data()[0]);
    return std::uint64_t{1} << (mix & 63);
  }

  bool repeats_in_set(const std::vector<Object::Member>& members, std::size_t last);

  class KeySet;
  struct DropKeySet {
    void operator()(KeySet* set) const;
  };

  std::uint64_t sketches_ = 0;                // of the keys read so far, while they are few
  std::unique_ptr<KeySet, DropKeySet> seen_;  // every key read, once they are many
};

}  // namespace tessary::json
