#include "core/kle/kle_serial.h"

#include "core/format.h"

#include <cmath>

namespace nolt::kle
{

const std::array<std::array<int, 12>, 8> Serial::labelMap = {{
    {0, 6, 2, 8, 9, 11, 3, 5, 1, 4, 7, 10},
    {1, 7, -1, -1, 9, 11, 4, -1, -1, -1, -1, 10},
    {3, -1, 5, -1, 9, 11, -1, -1, 4, -1, -1, 10},
    {4, -1, -1, -1, 9, 11, -1, -1, -1, -1, -1, 10},
    {0, 6, 2, 8, 10, -1, 3, 5, 1, 4, 7, -1},
    {1, 7, -1, -1, 10, -1, 4, -1, -1, -1, -1, -1},
    {3, -1, 5, -1, 10, -1, -1, -1, 4, -1, -1, -1},
    {4, -1, -1, -1, 10, -1, -1, -1, -1, -1, -1, -1},
}};

void Serial::deserializeError(const std::string &message, const Json &data)
{
    throw KleError(format("Error: {} {}", message, excerpt(data)));
}

namespace
{

// Nesting shown in an excerpt; deeper arrays and objects become "[...]", "{...}".
constexpr int EXCERPT_DEPTH = 8;
// Source lines beyond this many have no slot in any alignment.
constexpr size_t MAX_LINES = 12;

// Cuts text to at most n bytes without splitting a UTF-8 sequence.
void cut_utf8(std::string &text, size_t n)
{
    if (text.size() <= n)
        return;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    text.resize(n);
}

// Appends the compact JSON of v; stops adding once out is longer than limit.
void append_excerpt(std::string &out, const Json &v, int depth, size_t limit)
{
    if (out.size() > limit)
        return;
    if (v.is_array() || v.is_object()) {
        const bool array = v.is_array();
        if (depth >= EXCERPT_DEPTH && !v.empty()) {
            out += array ? "[...]" : "{...}";
            return;
        }
        out += array ? '[' : '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() <= limit; ++it) {
            if (!first)
                out += ',';
            first = false;
            if (!array) {
                append_excerpt(out, Json(it.key()), depth + 1, limit);
                out += ':';
            }
            append_excerpt(out, it.value(), depth + 1, limit);
        }
        out += array ? ']' : '}';
    } else if (v.is_string() && v.get_ref<const std::string &>().size() > limit) {
        // Only the start of a long text can be shown.
        std::string head = v.get_ref<const std::string &>();
        cut_utf8(head, limit + 1);
        out += Json(head).dump(-1, ' ', false, Json::error_handler_t::replace);
    } else {
        out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

// The first MAX_LINES lines of s; the rest would be dropped anyway.
std::vector<std::optional<std::string>> split_lines(const std::string &s)
{
    std::vector<std::optional<std::string>> out;
    size_t start = 0;
    for (;;) {
        size_t nl = s.find('\n', start);
        if (nl == std::string::npos || out.size() + 1 == MAX_LINES) {
            out.emplace_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
            return out;
        }
        out.emplace_back(s.substr(start, nl - start));
        start = nl + 1;
    }
}

// Typed access to the members of one property object; a value of the wrong
// type is the reader's error, naming the member.
class Props
{
  public:
    explicit Props(const Json &obj) : obj_(obj) {}

    const Json *get(const char *name) const
    {
        auto it = obj_.find(name);
        return it == obj_.end() ? nullptr : &*it;
    }
    bool has(const char *name) const { return get(name) != nullptr; }

    double number(const char *name) const
    {
        const Json &v = *get(name);
        if (!v.is_number())
            fail(name, "a number");
        double d = v.get<double>();
        if (!std::isfinite(d))
            fail(name, "a finite number");
        return d;
    }
    bool flag(const char *name) const
    {
        const Json &v = *get(name);
        if (!v.is_boolean())
            fail(name, "true or false");
        return v.get<bool>();
    }
    std::string text(const char *name) const
    {
        const Json &v = *get(name);
        if (!v.is_string())
            fail(name, "a text");
        return v.get<std::string>();
    }
    int alignment() const
    {
        const Json &v = *get("a");
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 7)
            Serial::deserializeError("alignment \"a\" must be a whole number from 0 to 7", obj_);
        return static_cast<int>(v.get<int64_t>());
    }
    std::vector<std::optional<double>> sizes(const char *name) const
    {
        const Json &v = *get(name);
        if (!v.is_array())
            fail(name, "a list of numbers");
        // Sizes beyond the twelfth have no slot in any alignment; they are
        // checked but not kept, since every key copies the list.
        std::vector<std::optional<double>> out;
        for (const Json &e : v) {
            std::optional<double> size;
            if (e.is_number() && std::isfinite(e.get<double>()))
                size = e.get<double>();
            else if (!e.is_null())
                fail(name, "a list of numbers");
            if (out.size() < MAX_LINES)
                out.push_back(size);
        }
        return out;
    }

  private:
    [[noreturn]] void fail(const char *name, const char *what) const
    {
        Serial::deserializeError(format("property \"{}\" must be {}", name, what), obj_);
    }
    const Json &obj_;
};

// Applies one property object to the template, in the reader's fixed order.
void apply_props(const Json &obj, bool first_in_row, Key &current, Cluster &cluster, int &align)
{
    Props p(obj);
    if (!first_in_row && (p.has("r") || p.has("rx") || p.has("ry")))
        Serial::deserializeError("rotation can only be specified on the first key in a row", obj);
    if (p.has("r"))
        current.rotation_angle = p.number("r");
    if (p.has("rx")) {
        current.rotation_x = cluster.x = p.number("rx");
        current.x = cluster.x;
        current.y = cluster.y;
    }
    if (p.has("ry")) {
        current.rotation_y = cluster.y = p.number("ry");
        current.x = cluster.x;
        current.y = cluster.y;
    }
    if (p.has("a"))
        align = p.alignment();
    if (p.has("f")) {
        current.default_.textSize = p.number("f");
        current.textSize.clear();
    }
    if (p.has("f2")) {
        double f2 = p.number("f2");
        if (current.textSize.size() < 12)
            current.textSize.resize(12);
        for (size_t i = 1; i < 12; ++i)
            current.textSize[i] = f2;
    }
    if (p.has("fa"))
        current.textSize = p.sizes("fa");
    if (p.has("p"))
        current.profile = p.text("p");
    if (p.has("c"))
        current.color = p.text("c");
    if (p.has("t")) {
        auto lines = split_lines(p.text("t"));
        if (!lines[0]->empty())
            current.default_.textColor = *lines[0];
        current.textColor = Serial::reorderLabelsIn(lines, align);
    }
    if (p.has("x"))
        current.x += p.number("x");
    if (p.has("y"))
        current.y += p.number("y");
    if (p.has("w"))
        current.width = current.width2 = p.number("w");
    if (p.has("h"))
        current.height = current.height2 = p.number("h");
    if (p.has("x2"))
        current.x2 = p.number("x2");
    if (p.has("y2"))
        current.y2 = p.number("y2");
    if (p.has("w2"))
        current.width2 = p.number("w2");
    if (p.has("h2"))
        current.height2 = p.number("h2");
    if (p.has("n"))
        current.nub = p.flag("n");
    if (p.has("l"))
        current.stepped = p.flag("l");
    if (p.has("d"))
        current.decal = p.flag("d");
    if (p.has("g") && p.flag("g"))
        current.ghost = true;
    if (p.has("sm"))
        current.sm = p.text("sm");
    if (p.has("sb"))
        current.sb = p.text("sb");
    if (p.has("st"))
        current.st = p.text("st");
}

// Makes a key from the template and its legend, then moves the template on.
Key make_key(Key &current, const std::string &legend, int align)
{
    Key key = current;
    key.width2 = current.width2 == 0 ? current.width : current.width2;
    key.height2 = current.height2 == 0 ? current.height : current.height2;
    key.labels = Serial::reorderLabelsIn(split_lines(legend), align);
    key.textSize = Serial::reorderLabelsIn(current.textSize, align);
    key.textColor.resize(12);
    for (size_t i = 0; i < 12; ++i) {
        if (!key.labels[i]) {
            key.textSize[i].reset();
            key.textColor[i].reset();
        }
        if (key.textSize[i] && *key.textSize[i] == key.default_.textSize)
            key.textSize[i].reset();
        if (key.textColor[i] && *key.textColor[i] == key.default_.textColor)
            key.textColor[i].reset();
    }

    current.x += current.width;
    current.width = current.height = 1;
    current.x2 = current.y2 = current.width2 = current.height2 = 0;
    current.nub = current.stepped = current.decal = false;
    return key;
}

} // namespace

std::string Serial::excerpt(const Json &data)
{
    std::string out;
    append_excerpt(out, data, 0, MAX_ERROR_EXCERPT);
    if (out.size() > MAX_ERROR_EXCERPT) {
        cut_utf8(out, MAX_ERROR_EXCERPT);
        out += "...";
    }
    return out;
}

Keyboard Serial::deserialize(const Json &rows, size_t max_keys)
{
    if (!rows.is_array())
        deserializeError("the layout must be a list of rows", rows);

    Keyboard kbd;
    Key current;
    Cluster cluster;
    int align = 4;

    for (size_t r = 0; r < rows.size(); ++r) {
        const Json &element = rows[r];
        if (element.is_array()) {
            for (size_t k = 0; k < element.size(); ++k) {
                const Json &item = element[k];
                if (item.is_string()) {
                    if (kbd.keys.size() >= max_keys)
                        throw KleError(format("Error: a layout may hold at most {} keys", max_keys));
                    kbd.keys.push_back(make_key(current, item.get_ref<const std::string &>(), align));
                } else if (item.is_object())
                    apply_props(item, k == 0, current, cluster, align);
                else
                    deserializeError("a row holds only legends and property objects", item);
            }
            current.y += 1;
            current.x = current.rotation_x;
        } else if (element.is_object() && r != 0) {
            deserializeError("keyboard metadata must the be first element", element);
        }
    }
    return kbd;
}

} // namespace nolt::kle
