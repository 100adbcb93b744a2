/*
 * Maps container colors and icons to their stored words and builds Container values. The label is
 * sealed with the unlocked keyring in the settings store under "container/{id}", while the id,
 * color and icon stay plain. default_containers seals the six fixed defaults in table order.
 */
#include "profiles/container.h"

#include <array>

namespace tessary::profiles {

namespace {

// The position of each word equals the enumerator's value, for example Green = 2 maps to "green".
constexpr std::array<std::string_view, 8> kColors = {
    "blue", "turquoise", "green", "yellow", "orange", "red", "pink", "purple"};
constexpr std::array<std::string_view, 10> kIcons = {
    "circle", "fingerprint", "briefcase", "dollar", "cart",
    "gift",   "vacation",    "food",      "tree",   "pet"};

struct DefaultContainer {
  std::string_view id;
  std::string_view label;
  ContainerColor color;
  ContainerIcon icon;
};

constexpr std::array<DefaultContainer, 6> kDefaults = {{
    {"default", "Default", ContainerColor::Blue, ContainerIcon::Circle},
    {"banking", "Banking", ContainerColor::Green, ContainerIcon::Dollar},
    {"social", "Social", ContainerColor::Purple, ContainerIcon::Fingerprint},
    {"work", "Work", ContainerColor::Orange, ContainerIcon::Briefcase},
    {"shopping", "Shopping", ContainerColor::Pink, ContainerIcon::Cart},
    {"research", "Research", ContainerColor::Turquoise, ContainerIcon::Tree},
}};

}  // namespace

std::string_view container_color_name(ContainerColor color) {
  const auto index = static_cast<std::size_t>(color);
  // A value past the table falls back to the first word; for example,
  // static_cast<ContainerColor>(9) gives "blue".
  return index < kColors.size() ? kColors[index] : kColors[0];
}

std::string_view container_icon_name(ContainerIcon icon) {
  const auto index = static_cast<std::size_t>(icon);
  return index < kIcons.size() ? kIcons[index] : kIcons[0];
}

// For example, "banking" gives "container/banking".
std::string container_record_id(std::string_view container_id) {
  return "container/" + std::string(container_id);
}

Result<Container> seal_container(const vault::UnlockedKeyring& keyring, std::string_view id,
                                 std::string_view label, ContainerColor color, ContainerIcon icon,
                                 ContainerLifetime lifetime) {
  TRY_ASSIGN(std::string sealed,
             keyring.seal_record(vault::StoreKind::Settings, container_record_id(id), label));
  // is_temporary is true only for ContainerLifetime::Temporary.
  return Container{std::string(id), std::move(sealed), lifetime == ContainerLifetime::Temporary,
                   color, icon};
}

Result<std::vector<Container>> default_containers(const vault::UnlockedKeyring& keyring) {
  std::vector<Container> containers;
  containers.reserve(kDefaults.size());
  for (const DefaultContainer& d : kDefaults) {
    // TRY_ASSIGN returns the first seal failure from this function, and the containers already
    // sealed are dropped with the local vector.
    TRY_ASSIGN(Container container,
               seal_container(keyring, d.id, d.label, d.color, d.icon, ContainerLifetime::Kept));
    containers.push_back(std::move(container));
  }
  return containers;
}

}  // namespace tessary::profiles
