#include "gui/macro/macro_key.h"

#include <typeinfo>

namespace nolt
{
namespace
{

template <typename T> bool same_keycode(const T &self, const BasicKey &other)
{
    auto *o = dynamic_cast<const T *>(&other);
    return o && typeid(*o) == typeid(self) && o->keycode == self.keycode;
}

std::string name_of(const KeycodePtr &keycode)
{
    return keycode ? keycode->qmk_id() : std::string("KC_NO");
}

bool is_printable_tap(const BasicKeyPtr &key)
{
    auto *tap = dynamic_cast<const KeyTap *>(key.get());
    return tap && tap->keycode && tap->keycode->printable().has_value();
}

} // namespace

bool KeyDown::equals(const BasicKey &other) const
{
    return same_keycode(*this, other);
}

ActionPtr KeyDown::to_action() const
{
    return std::make_shared<ActionDown>(std::vector<std::string>{name_of(keycode)});
}

std::string KeyDown::repr() const
{
    return "Down(" + name_of(keycode) + ")";
}

bool KeyUp::equals(const BasicKey &other) const
{
    return same_keycode(*this, other);
}

ActionPtr KeyUp::to_action() const
{
    return std::make_shared<ActionUp>(std::vector<std::string>{name_of(keycode)});
}

std::string KeyUp::repr() const
{
    return "Up(" + name_of(keycode) + ")";
}

bool KeyTap::equals(const BasicKey &other) const
{
    return same_keycode(*this, other);
}

ActionPtr KeyTap::to_action() const
{
    return std::make_shared<ActionTap>(std::vector<std::string>{name_of(keycode)});
}

std::string KeyTap::repr() const
{
    return "Tap(" + name_of(keycode) + ")";
}

bool KeyString::equals(const BasicKey &other) const
{
    auto *o = dynamic_cast<const KeyString *>(&other);
    return o && o->string == string;
}

ActionPtr KeyString::to_action() const
{
    return std::make_shared<ActionText>(string);
}

std::string KeyString::repr() const
{
    return "String(" + string + ")";
}

KeyList remove_repeats(const KeyList &keys)
{
    KeyList out;
    for (const BasicKeyPtr &key : keys) {
        const bool press_or_release =
            dynamic_cast<const KeyDown *>(key.get()) || dynamic_cast<const KeyUp *>(key.get());
        if (press_or_release && !out.empty() && out.back()->equals(*key))
            continue;
        out.push_back(key);
    }
    return out;
}

KeyList replace_with_tap(const KeyList &keys)
{
    KeyList out;
    for (size_t i = 0; i < keys.size(); ++i) {
        auto *down = dynamic_cast<const KeyDown *>(keys[i].get());
        auto *up = i + 1 < keys.size() ? dynamic_cast<const KeyUp *>(keys[i + 1].get()) : nullptr;
        if (down && up && down->keycode == up->keycode) {
            out.push_back(std::make_shared<KeyTap>(down->keycode));
            ++i;
        } else {
            out.push_back(keys[i]);
        }
    }
    return out;
}

KeyList replace_with_string(const KeyList &keys)
{
    KeyList out;
    size_t i = 0;
    while (i < keys.size()) {
        size_t end = i;
        while (end < keys.size() && is_printable_tap(keys[end]))
            ++end;
        if (end - i >= 2) {
            std::string text;
            for (size_t k = i; k < end; ++k)
                text += *static_cast<const KeyTap &>(*keys[k]).keycode->printable();
            out.push_back(std::make_shared<KeyString>(text));
            i = end;
        } else {
            out.push_back(keys[i]);
            ++i;
        }
    }
    return out;
}

KeyList macro_optimize(const KeyList &keys)
{
    return replace_with_string(replace_with_tap(remove_repeats(keys)));
}

} // namespace nolt
