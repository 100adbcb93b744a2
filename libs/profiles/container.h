// Containers: named compartments inside a profile. Every new profile gets the
// six default containers; their labels are sealed like everything else a
// user could have typed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "vault/keyring.h"

namespace tessary::profiles {

enum class ContainerColor : std::uint8_t {
  Blue = 0,
  Turquoise = 1,
  Green = 2,
  Yellow = 3,
  Orange = 4,
  Red = 5,
  Pink = 6,
  Purple = 7,
};

enum class ContainerIcon : std::uint8_t {
  Circle = 0,
  Fingerprint = 1,
  Briefcase = 2,
  Dollar = 3,
  Cart = 4,
  Gift = 5,
  Vacation = 6,
  Food = 7,
  Tree = 8,
  Pet = 9,
};

// The stored words: "blue" ... "purple", "circle" ... "pet".
std::string_view container_color_name(ContainerColor color);
std::string_view container_icon_name(ContainerIcon icon);

struct Container {
  std::string id;
  std::string label_sealed;  // the sealed label's JSON text
  bool is_temporary = false;
  ContainerColor color = ContainerColor::Blue;
  ContainerIcon icon = ContainerIcon::Circle;
};

// Whether a container is kept or temporary (stored as `is_temporary`); the
// default containers are all kept.
enum class ContainerLifetime : std::uint8_t { Kept, Temporary };

// The record id a container's label is sealed under: "container/{id}".
std::string container_record_id(std::string_view container_id);

// Seals the label's bytes (settings store, "container/{id}").
Result<Container> seal_container(const vault::UnlockedKeyring& keyring, std::string_view id,
                                 std::string_view label, ContainerColor color, ContainerIcon icon,
                                 ContainerLifetime lifetime);

// default, banking, social, work, shopping, research, in that order.
Result<std::vector<Container>> default_containers(const vault::UnlockedKeyring& keyring);

}  // namespace tessary::profiles
