// The static catalogue of keycodes: the category lists the editors show, each a
// list of records in display order.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nolt
{

// One catalogue record, in the shape the registry's Keycode takes it.
struct KeycodeSpec {
    std::string qmk_id;
    std::string label;
    std::optional<std::string> tooltip;
    bool masked = false;
    std::optional<std::string> printable;
    std::vector<std::string> recorder_alias;
    std::vector<std::string> alias; // the extra names only; the registry adds qmk_id itself
    std::optional<std::string> requires_feature;
};

// A category list by its name ("KEYCODES_SPECIAL", "KEYCODES_BASIC", ...);
// throws std::out_of_range for a name that is not a list.
const std::vector<KeycodeSpec> &catalogue_list(const std::string &name);

// The names of every list, in catalogue order.
std::vector<std::string> catalogue_list_names();

// KEYCODES_BASIC_NUMPAD and KEYCODES_BASIC_NAV are the tail of KEYCODES_BASIC,
// KEYCODES_ISO_KR the tail of KEYCODES_ISO: the same keycodes, also offered alone.
// Build one record per qmk_id and let both lists hold it. Returns the list a
// sub-list belongs to, or an empty text for a list of its own.
std::string catalogue_list_parent(const std::string &name);

} // namespace nolt
