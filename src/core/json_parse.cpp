#include "core/json_parse.h"

#include "core/error.h"
#include "core/format.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace nolt
{
namespace
{

// What a value is thought to take on the heap, for the memory bound: the
// allocations of its string or container (with the allocator's own few
// bytes), and its place in the parent, twice over in a list for the room
// a growing vector keeps.
constexpr size_t heap_block(size_t bytes)
{
    return bytes + 8 < 32 ? 32 : (bytes + 8 + 15) / 16 * 16;
}
constexpr size_t STRING_COST = heap_block(sizeof(std::string));
constexpr size_t CONTAINER_COST = heap_block(sizeof(Json::array_t));
constexpr size_t LIST_SLOT_COST = 2 * sizeof(Json);
constexpr size_t MEMBER_SLOT_COST = sizeof(Json::object_t::value_type);

size_t text_cost(const std::string &s)
{
    // Short strings live inside the string object.
    return s.size() < sizeof(std::string) / 2 ? 0 : heap_block(s.size() + 1);
}

// Objects with at most this many members look for repeated names by
// comparing each pair; larger ones through a hash table.
constexpr size_t SMALL_OBJECT = 8;

// Builds the tree from nlohmann's SAX events.
class TreeBuilder
{
  public:
    explicit TreeBuilder(const JsonLimits &limits) : limits_(limits)
    {
        if (limits_.counts.size() > 64)
            throw std::logic_error("parse_json: more than 64 count limits");
        // Neither frames nor member lists may ever move: values below point
        // into them.
        stack_.reserve(static_cast<size_t>(std::max(limits_.max_depth, 0)) + 1);
        members_.reserve(stack_.capacity());
    }

    Json take() { return std::move(root_); }

    bool null() { return place(Json(nullptr)), true; }
    bool boolean(bool v) { return place(Json(v)), true; }
    bool number_integer(Json::number_integer_t v) { return place(Json(v)), true; }
    bool number_unsigned(Json::number_unsigned_t v) { return place(Json(v)), true; }
    bool number_float(Json::number_float_t v, const std::string &) { return place(Json(v)), true; }
    bool string(std::string &v)
    {
        charge(STRING_COST + text_cost(v));
        place(Json(v));
        return true;
    }
    bool binary(Json::binary_t &v)
    {
        charge(CONTAINER_COST + heap_block(v.size()));
        place(Json::binary(v));
        return true;
    }

    bool start_object(std::size_t) { return open(Json::value_t::object), true; }
    bool key(std::string &name)
    {
        charge(text_cost(name));
        stack_.back().key = name;
        return true;
    }
    bool end_object()
    {
        Frame &f = stack_.back();
        Json::object_t &object = f.value->get_ref<Json::object_t &>();
        Members &members = members_[stack_.size() - 1];
        keep_last_of_repeated_names(members);
        object.reserve(members.size());
        for (auto &member : members)
            if (!member.second.is_discarded())
                object.Container::emplace_back(std::move(member.first), std::move(member.second));
        members.clear();
        stack_.pop_back();
        return true;
    }

    bool start_array(std::size_t) { return open(Json::value_t::array), true; }
    bool end_array()
    {
        stack_.pop_back();
        return true;
    }

    // The same exceptions nlohmann's own parser throws.
    template <class Exception> bool parse_error(std::size_t, const std::string &, const Exception &e)
    {
        throw e;
    }

  private:
    // The members of an open object, until it closes: a deque, so that
    // growing it never moves the members already read.
    using Members = std::deque<std::pair<std::string, Json>>;

    struct Frame {
        Json *value = nullptr;
        std::string key;  // of an object: the member whose value comes next
        std::string name; // the member this container is the value of
        size_t elements = 0;
        uint64_t live = 0; // the count limits whose path matches so far
        size_t max_elements = SIZE_MAX;
        const JsonCountLimit *limit = nullptr;
    };

    void charge(size_t bytes)
    {
        used_ += bytes;
        if (used_ > limits_.max_tree_bytes)
            throw Error(ErrorKind::JsonTooLarge, texts(limits_.max_tree_bytes >> 20));
    }

    // Puts a new value into the open container (or makes it the document)
    // and returns where it now lives.
    Json *place(Json &&v)
    {
        if (stack_.empty()) {
            charge(sizeof(Json));
            root_ = std::move(v);
            return &root_;
        }
        Frame &f = stack_.back();
        if (++f.elements > f.max_elements)
            throw Error(ErrorKind::JsonTooMany, texts(where(), f.max_elements, f.limit->what));
        if (f.value->is_array()) {
            charge(LIST_SLOT_COST);
            Json::array_t &array = f.value->get_ref<Json::array_t &>();
            array.push_back(std::move(v));
            return &array.back();
        }
        charge(MEMBER_SLOT_COST);
        Members &members = members_[stack_.size() - 1];
        members.emplace_back(std::move(f.key), std::move(v));
        return &members.back().second;
    }

    void open(Json::value_t type)
    {
        if (stack_.size() >= static_cast<size_t>(std::max(limits_.max_depth, 0)))
            throw Error(ErrorKind::JsonTooDeep, texts(limits_.max_depth));
        charge(CONTAINER_COST);
        // The count limits that still match below this container.
        const size_t depth = stack_.size();
        uint64_t live = 0;
        if (stack_.empty()) {
            live = limits_.counts.empty() ? 0 : ~uint64_t(0) >> (64 - limits_.counts.size());
        } else {
            const Frame &parent = stack_.back();
            const bool in_object = parent.value->is_object();
            for (size_t i = 0; i < limits_.counts.size(); ++i) {
                if (!(parent.live >> i & 1))
                    continue;
                const std::vector<std::string> &path = limits_.counts[i].path;
                if (path.size() > depth - 1 &&
                    (path[depth - 1] == "*" || (in_object && path[depth - 1] == parent.key)))
                    live |= uint64_t(1) << i;
            }
        }
        Frame f;
        f.live = live;
        for (size_t i = 0; i < limits_.counts.size(); ++i)
            if ((live >> i & 1) && limits_.counts[i].path.size() == depth &&
                limits_.counts[i].max < f.max_elements) {
                f.max_elements = limits_.counts[i].max;
                f.limit = &limits_.counts[i];
            }
        if (!stack_.empty() && stack_.back().value->is_object())
            f.name = stack_.back().key;
        f.value = place(Json(type));
        stack_.push_back(std::move(f));
        while (type == Json::value_t::object && members_.size() < stack_.size())
            members_.emplace_back();
    }

    // "layout[2]", "\"macro\"": the open container's place in the document.
    std::string where() const
    {
        std::string out;
        for (size_t i = 1; i < stack_.size(); ++i) {
            const Frame &parent = stack_[i - 1];
            if (parent.value->is_object())
                out += (out.empty() ? "" : ".") + stack_[i].name;
            else
                out += format("[{}]", parent.elements - 1);
        }
        if (stack_.size() == 1)
            return "the document";
        return stack_.size() == 2 && stack_[0].value->is_object() ? "\"" + out + "\"" : out;
    }

    // Of members with the same name the last value counts, at the place of
    // the first; the later ones are marked discarded.
    static void keep_last_of_repeated_names(Members &members)
    {
        auto keep = [&](size_t first, size_t later) {
            members[first].second = std::move(members[later].second);
            members[later].second = Json(Json::value_t::discarded);
        };
        if (members.size() <= SMALL_OBJECT) {
            for (size_t i = 1; i < members.size(); ++i)
                for (size_t j = 0; j < i; ++j)
                    if (!members[j].second.is_discarded() && members[j].first == members[i].first) {
                        keep(j, i);
                        break;
                    }
            return;
        }
        // Open addressing over member indices: one small array, no node per name.
        size_t slots = 16;
        while (slots < members.size() * 2)
            slots *= 2;
        std::vector<size_t> table(slots, 0); // member index + 1, 0 for a free slot
        const std::hash<std::string_view> hash;
        for (size_t i = 0; i < members.size(); ++i) {
            const std::string_view name = members[i].first;
            for (size_t at = hash(name) & (slots - 1);; at = (at + 1) & (slots - 1)) {
                if (table[at] == 0) {
                    table[at] = i + 1;
                    break;
                }
                if (members[table[at] - 1].first == name) {
                    keep(table[at] - 1, i);
                    break;
                }
            }
        }
    }

    const JsonLimits &limits_;
    Json root_;
    std::vector<Frame> stack_;
    std::vector<Members> members_; // one per level of nesting, used again and again
    size_t used_ = 0;
};

} // namespace

int json_depth(const char *begin, const char *end, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (const char *p = begin; p != end; ++p) {
        const char c = *p;
        if (in_string) {
            if (c == '\\') {
                if (p + 1 != end)
                    ++p;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

Json parse_json(const char *begin, const char *end, const JsonLimits &limits)
{
    TreeBuilder builder(limits);
    Json::sax_parse(begin, end, &builder);
    return builder.take();
}

Json parse_json(const std::string &text, const JsonLimits &limits)
{
    return parse_json(text.data(), text.data() + text.size(), limits);
}

} // namespace nolt
