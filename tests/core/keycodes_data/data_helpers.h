// Shared helpers for the keycode data tests.
#pragma once

#include "core/keycodes/catalogue.h"
#include "core/keycodes/value_tables.h"

#include <string>
#include <vector>

namespace nolt::testing
{

// Every catalogue record once, in catalogue order: the lists that are not the
// tail of another list, concatenated.
inline std::vector<KeycodeSpec> whole_catalogue()
{
    std::vector<KeycodeSpec> all;
    for (const std::string &name : catalogue_list_names()) {
        if (!catalogue_list_parent(name).empty())
            continue;
        const auto &list = catalogue_list(name);
        all.insert(all.end(), list.begin(), list.end());
    }
    return all;
}

inline bool is_template(const std::string &id)
{
    return id.size() > 4 && id.compare(id.size() - 4, 4, "(kc)") == 0;
}

} // namespace nolt::testing
