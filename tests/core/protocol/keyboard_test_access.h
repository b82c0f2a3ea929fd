// Puts a keyboard into a state for a test without a device behind it: the
// image a load would have read, or a definition's layout labels.
#pragma once

#include "core/protocol/keyboard_comm.h"

#include <optional>

namespace nolt
{

struct KeyboardTestAccess {
    static KeyboardImage &image(Keyboard &kb) { return kb.image_; }
    static void set_layout_labels(Keyboard &kb, std::optional<Json> labels)
    {
        kb.layout_labels = std::move(labels);
        kb.layout_option_set_ = kb.layout_labels ? LayoutOptions(*kb.layout_labels) : LayoutOptions();
    }
};

} // namespace nolt
