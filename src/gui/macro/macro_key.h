// Keys captured by the macro recorders and the optimiser that condenses them
// into taps and texts before they become macro actions.
#pragma once

#include "core/keycodes/keycode.h"
#include "core/protocol/macro.h"

#include <memory>
#include <string>
#include <vector>

namespace nolt
{

class BasicKey
{
  public:
    virtual ~BasicKey() = default;
    // Same class and same keycode record (or the same string).
    virtual bool equals(const BasicKey &other) const = 0;
    // The macro action this key becomes.
    virtual ActionPtr to_action() const = 0;
    virtual std::string repr() const = 0;
};

using BasicKeyPtr = std::shared_ptr<BasicKey>;
using KeyList = std::vector<BasicKeyPtr>;

class BasicKeycode : public BasicKey
{
  public:
    explicit BasicKeycode(KeycodePtr keycode) : keycode(std::move(keycode)) {}
    KeycodePtr keycode;
};

class KeyDown : public BasicKeycode
{
  public:
    using BasicKeycode::BasicKeycode;
    bool equals(const BasicKey &other) const override;
    ActionPtr to_action() const override;
    std::string repr() const override;
};

class KeyUp : public BasicKeycode
{
  public:
    using BasicKeycode::BasicKeycode;
    bool equals(const BasicKey &other) const override;
    ActionPtr to_action() const override;
    std::string repr() const override;
};

// Made by the optimiser from a press directly followed by its release.
class KeyTap : public BasicKeycode
{
  public:
    using BasicKeycode::BasicKeycode;
    bool equals(const BasicKey &other) const override;
    ActionPtr to_action() const override;
    std::string repr() const override;
};

// Made by the optimiser from two or more taps of printable keys.
class KeyString : public BasicKey
{
  public:
    explicit KeyString(std::string string) : string(std::move(string)) {}
    bool equals(const BasicKey &other) const override;
    ActionPtr to_action() const override;
    std::string repr() const override;
    std::string string;
};

// Drops every press or release that equals the key kept just before it (the
// operating system's auto-repeat).
KeyList remove_repeats(const KeyList &keys);
// A press directly followed by the release of the same keycode becomes a tap.
KeyList replace_with_tap(const KeyList &keys);
// Two or more taps in a row of keys with a printable character become one string.
KeyList replace_with_string(const KeyList &keys);
// The three passes in order.
KeyList macro_optimize(const KeyList &keys);

} // namespace nolt
