// Reader of the KLE serial format: a JSON row list of key legends and
// property objects, turned into positioned key records in reading order.
#pragma once

#include "core/types.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nolt::kle
{

// The reader's error. Its text is "Error: <message> <offending element>".
class KleError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

struct KeyDefaults {
    std::string textColor = "#000000";
    double textSize = 3;
};

// One key. Positions and sizes are in key units (1 = one standard key).
struct Key {
    std::string color = "#cccccc";
    std::vector<std::optional<std::string>> labels; // 12 slots in a parsed key
    std::vector<std::optional<std::string>> textColor = std::vector<std::optional<std::string>>(12);
    std::vector<std::optional<double>> textSize; // source order in the template
    KeyDefaults default_;                        // "default" in the format
    double x = 0, y = 0;
    double width = 1, height = 1;
    double x2 = 0, y2 = 0; // offset of the second rectangle from (x, y)
    double width2 = 1, height2 = 1;
    double rotation_x = 0, rotation_y = 0;
    double rotation_angle = 0; // degrees, clockwise on screen
    bool decal = false;
    bool ghost = false;
    bool stepped = false;
    bool nub = false;
    std::string profile;
    std::string sm, sb, st; // switch mount, brand and type

    // Set by keyboard loading (and the single-key editor), never by the reader.
    std::optional<int> row, col;                 // matrix position
    std::optional<int> encoder_idx, encoder_dir; // encoder arrow
    int layout_index = -1;                       // layout option, -1 when none
    int layout_option = -1;

    // The legend in a slot, "" when the slot is empty or out of range.
    std::string label(size_t slot) const
    {
        return slot < labels.size() && labels[slot] ? *labels[slot] : std::string();
    }
};

struct KeyboardMetadata {
    std::string backcolor = "#eeeeee";
    std::optional<std::string> background;
    std::string author, name, notes, radii, switchBrand, switchMount, switchType;
};

// The result of a parse.
struct Keyboard {
    KeyboardMetadata meta;
    std::vector<Key> keys; // reading order: row by row, left to right
};

struct Cluster {
    double x = 0, y = 0; // origin of the current rotation cluster
};

class Serial
{
  public:
    // Which slot each source line goes to, by alignment; -1 drops the line.
    static const std::array<std::array<int, 12>, 8> labelMap;

    // The most keys a layout may hold: ten times the largest published keyboard,
    // so that a small document cannot make the reader build millions of keys.
    static constexpr size_t MAX_KEYS = 4096;
    // The longest rendering of an offending element in an error text, in bytes.
    static constexpr size_t MAX_ERROR_EXCERPT = 200;

    // Parses an already-parsed JSON row list; KleError on malformed input and
    // on a layout of more than max_keys keys (checked before each key is made).
    static Keyboard deserialize(const Json &rows, size_t max_keys = MAX_KEYS);

    // Places items given in source order into 12 slots for an alignment. Empty
    // items (empty text, zero) and items without a slot are dropped.
    template <typename T>
    static std::vector<std::optional<T>> reorderLabelsIn(const std::vector<std::optional<T>> &items,
                                                         int align);

    [[noreturn]] static void deserializeError(const std::string &message, const Json &data);

    // The element as compact JSON, for error texts: nesting below a few levels
    // is shown as "[...]" or "{...}" and the text is cut after
    // MAX_ERROR_EXCERPT bytes, so any document gives a short text at once.
    static std::string excerpt(const Json &data);
};

namespace detail
{
inline bool is_empty_item(const std::string &s)
{
    return s.empty();
}
inline bool is_empty_item(double v)
{
    return v == 0;
}
} // namespace detail

template <typename T>
std::vector<std::optional<T>> Serial::reorderLabelsIn(const std::vector<std::optional<T>> &items, int align)
{
    std::vector<std::optional<T>> out(12);
    if (align < 0 || align >= static_cast<int>(labelMap.size()))
        return out;
    const auto &map = labelMap[static_cast<size_t>(align)];
    for (size_t i = 0; i < items.size() && i < map.size(); ++i) {
        if (items[i] && !detail::is_empty_item(*items[i]) && map[i] >= 0)
            out[static_cast<size_t>(map[i])] = items[i];
    }
    return out;
}

} // namespace nolt::kle
