// Macros: the actions a macro is made of, their saved (list) form, their
// encoding into the keyboard's macro buffer in both encoding generations, and
// ProtocolMacro, the part of Keyboard that reads and writes that buffer.
#pragma once

#include "core/protocol/base_protocol.h"
#include "core/types.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nolt
{

// Record codes of the macro buffer.
constexpr uint8_t SS_QMK_PREFIX = 1; // opens every record from generation 2 on
constexpr uint8_t SS_TAP_CODE = 1;
constexpr uint8_t SS_DOWN_CODE = 2;
constexpr uint8_t SS_UP_CODE = 3;
constexpr uint8_t SS_DELAY_CODE = 4;
constexpr uint8_t NOLT_MACRO_EXT_TAP = 5; // two-byte keycodes
constexpr uint8_t NOLT_MACRO_EXT_DOWN = 6;
constexpr uint8_t NOLT_MACRO_EXT_UP = 7;

// The two delay bytes each run from 1 to 255: 254 * 255 + 254 ms at most.
constexpr int64_t MACRO_MAX_DELAY_MS = 65024;

// A message template with its values, kept apart so that the user interface
// can translate the template before filling it in ("{}" placeholders, in order).
struct MacroMessage {
    std::string tmpl;
    std::vector<std::string> args;
    // The English text, filled in.
    std::string text() const;
};

// An action that cannot be put into the buffer: it would corrupt it (a byte 0
// inside a macro ends it early and shifts every later macro), or this
// keyboard's firmware cannot play it. The text names the macro (when known)
// and the action, so the editor can point at it.
class MacroActionRefused : public std::runtime_error
{
  public:
    MacroActionRefused(MacroMessage reason, std::string tag, int action = -1, int macro = -1,
                       bool unplayable = false);
    const MacroMessage reason;
    const std::string tag;
    const int action; // 1-based position in its macro; -1 when unknown
    const int macro;  // macro index; -1 when unknown
    // The action is sound but this keyboard's firmware cannot play it (a
    // two-byte keycode below the generation that plays them, text beyond
    // ASCII without the Nolt extension); otherwise it is malformed.
    const bool unplayable;

    // The frame around the reason, as a template: "macro M{}, action {} ({}): {}"
    // and the shorter forms when the macro or the action is unknown.
    std::string frame() const;
    // The frame's values before the reason.
    std::vector<std::string> frame_args() const;

  private:
    static std::string text(const MacroMessage &reason, const std::string &tag, int action, int macro);
};

class BasicAction
{
  public:
    virtual ~BasicAction() = default;
    virtual std::string tag() const { return "unknown"; }
    // The action's bytes for a keyboard of Nolt protocol generation `protocol`.
    // Keycode numbers are those of the given set (a keyboard's own, or the selected one).
    virtual Bytes serialize(int64_t protocol, const KeycodeSet &set = selected_keycode_set()) const;
    // The saved form: a list whose element 0 is the tag.
    virtual Json save() const;
    // Takes the content from a saved form whose element 0 must be the tag.
    virtual void restore(const Json &form);
    // Same tag and same content.
    virtual bool equals(const BasicAction &other) const { return tag() == other.tag(); }
    // A printed form for messages: the class name and the content.
    virtual std::string repr() const { return "BasicAction()"; }

  protected:
    void check_tag(const Json &form) const;
};

inline bool operator==(const BasicAction &a, const BasicAction &b)
{
    return a.equals(b);
}
inline bool operator!=(const BasicAction &a, const BasicAction &b)
{
    return !a.equals(b);
}

class ActionText : public BasicAction
{
  public:
    explicit ActionText(std::string text = "") : text(std::move(text)) {}
    std::string tag() const override { return "text"; }
    Bytes serialize(int64_t protocol, const KeycodeSet &set = selected_keycode_set()) const override;
    Json save() const override;
    void restore(const Json &form) override;
    bool equals(const BasicAction &other) const override;
    std::string repr() const override;

    std::string text; // UTF-8
};

class ActionSequence : public BasicAction
{
  public:
    explicit ActionSequence(std::vector<std::string> sequence = {}) : sequence(std::move(sequence)) {}
    std::string tag() const override { return "unknown-sequence"; }
    // The record code of one keycode number: the down, up or tap code, one- or two-byte.
    virtual uint8_t serialize_prefix(uint32_t keycode) const;
    Bytes serialize(int64_t protocol, const KeycodeSet &set = selected_keycode_set()) const override;
    Json save() const override;
    void restore(const Json &form) override;
    bool equals(const BasicAction &other) const override;
    std::string repr() const override;

    std::vector<std::string> sequence; // keycode names
};

class ActionDown : public ActionSequence
{
  public:
    using ActionSequence::ActionSequence;
    std::string tag() const override { return "down"; }
    uint8_t serialize_prefix(uint32_t keycode) const override;
};

class ActionUp : public ActionSequence
{
  public:
    using ActionSequence::ActionSequence;
    std::string tag() const override { return "up"; }
    uint8_t serialize_prefix(uint32_t keycode) const override;
};

class ActionTap : public ActionSequence
{
  public:
    using ActionSequence::ActionSequence;
    std::string tag() const override { return "tap"; }
    uint8_t serialize_prefix(uint32_t keycode) const override;
};

class ActionDelay : public BasicAction
{
  public:
    explicit ActionDelay(int64_t delay = 0) : delay(delay) {}
    std::string tag() const override { return "delay"; }
    Bytes serialize(int64_t protocol, const KeycodeSet &set = selected_keycode_set()) const override;
    Json save() const override;
    void restore(const Json &form) override;
    bool equals(const BasicAction &other) const override;
    std::string repr() const override;

    int64_t delay; // milliseconds
};

using ActionPtr = std::shared_ptr<BasicAction>;
using MacroActions = std::vector<ActionPtr>;

// A fresh action of the class a saved form's tag names ("down", "up", "tap",
// "text", "delay"); none for any other tag.
ActionPtr tag_to_action(const std::string &tag);

// Equal lengths and equal actions in order.
bool macro_actions_equal(const MacroActions &a, const MacroActions &b);
// The saved forms of one macro's actions.
Json save_macro_actions(const MacroActions &actions);

// Why a macro text cannot be taken: which check failed and, for an element,
// its 0-based index. `detail` holds the parser's text (NotJson), `reason` the
// action's refusal (Refused) or the sizes (TooLong).
struct MacroTextRefusal {
    enum class Kind {
        NotJson,        // the text is no JSON
        NotAList,       // the value is not a list of actions
        ElementNotList, // an element is not a list
        NoActionName,   // an element does not start with a text
        NoDelays,       // a delay, on a keyboard that cannot wait inside a macro
        NoValue,        // a text or delay without its value
        NotAText,       // a text whose value is not a text
        NotANumber,     // a delay whose value is not a whole number
        NotAKeyName,    // a key action with an item that is not a keycode name
        Refused,        // the action's content is wrong or cannot be encoded
        TooLong,        // the macro needs more than the keyboard's macro memory
    };
    Kind kind = Kind::NotJson;
    size_t element = 0;
    std::string detail;
    MacroMessage reason;
};

// The actions of a macro text, or the first reason it cannot be taken.
struct ParsedMacroText {
    MacroActions actions;
    std::optional<MacroTextRefusal> refusal;
};

// Reads a macro text (the JSON list of saved forms the macro editor shows) for
// a keyboard of Nolt protocol generation `protocol`: each action is restored
// and encoded, so what the keyboard cannot take is refused before anything
// changes. Elements with an unknown action name are left out. Once the
// actions' bytes, or their number, go beyond `limit` (the most one macro can
// hold), the text is refused at once: no more of it is read.
ParsedMacroText parse_macro_text(const std::string &text, int64_t protocol,
                                 size_t limit = std::numeric_limits<size_t>::max());

// The most bytes one macro can take: the buffer less one terminator per macro.
size_t macro_size_limit(int macro_count, int macro_memory);

// What a restore makes of a layout file's macros for this keyboard, worked out
// before anything is sent.
struct MacroRestorePlan {
    Bytes data;              // the buffer to write: exactly macro_count macros
    bool fits = true;        // false: `data` is larger than the buffer, and nothing may be written
    int first_beyond = -1;   // when it does not fit: the first macro that ends beyond the buffer
    size_t beyond_count = 0; // macros in the file beyond the keyboard's macro count
    // Delays left out, per macro, on a keyboard that cannot wait inside a macro.
    std::vector<std::pair<int, size_t>> delays_left_out;
    // Macros this keyboard's firmware could not play: kept as the keyboard holds them.
    std::vector<MacroActionRefused> kept;
};

// The macro part of Keyboard: the count, the buffer size and the buffer, and
// the commands that read them and the codecs of their contents.
class ProtocolMacro : public virtual BaseProtocol
{
  public:
    int macro_count = 0;  // one byte on the wire
    int macro_memory = 0; // 16 bits on the wire

    virtual void reload_macros_early();
    virtual void reload_macros_late();
    void reload_macros();
    // Each macro as the list of its actions' saved forms.
    Json save_macro() const;
    // What restore_macros would write for `value` (a list of macros in saved
    // form): padded or cut to macro_count macros and encoded. None when the
    // value is not a list. A malformed action (one no keyboard can take) fails
    // with an error naming the macro and the action.
    std::optional<MacroRestorePlan> plan_macro_restore(const Json &value) const;
    // The macros whose bytes do not come back the same from their actions: the
    // editor and a layout file cannot keep them exactly.
    std::vector<int> inexact_macros() const;
    // Whether one macro's bytes come back the same from their actions.
    bool macro_is_exact(const Bytes &piece) const;

    // One macro without its terminator. `macro_index` only names the macro in errors.
    Bytes macro_serialize(const MacroActions &actions, int macro_index = -1) const;
    MacroActions macro_deserialize(const Bytes &data) const;
    MacroActions macro_deserialize_v1(const Bytes &data) const;
    MacroActions macro_deserialize_v2(const Bytes &data) const;
    // Exactly macro_count macros, joined by 0x00 with one 0x00 after the last.
    Bytes macros_serialize(const std::vector<MacroActions> &macros) const;
    std::vector<MacroActions> macros_deserialize(const Bytes &data) const;
};

} // namespace nolt
