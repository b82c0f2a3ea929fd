#include "core/protocol/edit_history.h"

#include "core/protocol/keyboard_comm.h"
#include "core/protocol/macro_split.h"

#include <algorithm>
#include <string>
#include <type_traits>

namespace nolt
{
namespace
{

template <class... Ts> struct overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> overloaded(Ts...) -> overloaded<Ts...>;

std::string joined(const std::vector<std::string> &items)
{
    std::string out;
    for (const std::string &item : items) {
        if (!out.empty())
            out += ", ";
        out += item;
    }
    return out;
}

const char *lighting_text(LightingValue value)
{
    switch (value) {
    case LightingValue::UnderglowBrightness:
        return "Lighting: underglow brightness";
    case LightingValue::UnderglowEffect:
        return "Lighting: underglow effect";
    case LightingValue::UnderglowEffectSpeed:
        return "Lighting: underglow effect speed";
    case LightingValue::UnderglowColor:
        return "Lighting: underglow colour";
    case LightingValue::BacklightBrightness:
        return "Lighting: backlight brightness";
    case LightingValue::BacklightEffect:
        return "Lighting: backlight breathing";
    case LightingValue::RgbMode:
        return "Lighting: RGB effect";
    case LightingValue::RgbSpeed:
        return "Lighting: RGB effect speed";
    case LightingValue::RgbBrightness:
        return "Lighting: RGB brightness";
    case LightingValue::RgbColor:
        return "Lighting: RGB colour";
    }
    return "Lighting";
}

// The entry tables: the text of one entry and the index it names.
struct EntryOf {
    const char *text = nullptr;
    int index = -1;
};

EntryOf entry_of(const Edit &edit)
{
    return std::visit(overloaded{
                          [](const TapDanceEdit &e) {
                              return EntryOf{"Tap dance {}", e.index};
                          },
                          [](const ComboEdit &e) {
                              return EntryOf{"Combo {}", e.index};
                          },
                          [](const KeyOverrideEdit &e) {
                              return EntryOf{"Key override {}", e.index};
                          },
                          [](const AltRepeatKeyEdit &e) {
                              return EntryOf{"Alt repeat key {}", e.index};
                          },
                          [](const auto &) { return EntryOf{}; },
                      },
                      edit);
}

// Whether two edits write the same place, so that the later one of a step
// can take the earlier one's place (a slider dragged through many values).
bool same_place(const Edit &a, const Edit &b)
{
    if (a.index() != b.index())
        return false;
    return std::visit(overloaded{
                          [&](const KeyEdit &x) {
                              const auto &y = std::get<KeyEdit>(b);
                              return x.layer == y.layer && x.row == y.row && x.col == y.col;
                          },
                          [&](const EncoderEdit &x) {
                              const auto &y = std::get<EncoderEdit>(b);
                              return x.layer == y.layer && x.index == y.index && x.direction == y.direction;
                          },
                          [&](const LightingEdit &x) { return x.value == std::get<LightingEdit>(b).value; },
                          [&](const LayoutOptionsEdit &) { return true; },
                          [&](const auto &) { return false; },
                      },
                      a);
}

// Restores the flag it set, also when an apply throws.
struct Replaying {
    explicit Replaying(bool &flag) : flag_(flag) { flag_ = true; }
    ~Replaying() { flag_ = false; }
    bool &flag_;
};

} // namespace

StepText describe_edit(const Keyboard &keyboard, const EditPair &pair)
{
    const Edit &done = pair.done;
    const Edit &undo = pair.undo;
    if (const EntryOf entry = entry_of(done); entry.text)
        return {entry.text, {std::to_string(entry.index)}};
    return std::visit(overloaded{
                          [&](const KeyEdit &e) -> StepText {
                              return {"layer {}, key {},{}: {} → {}",
                                      {std::to_string(e.layer), std::to_string(e.row), std::to_string(e.col),
                                       std::get<KeyEdit>(undo).code, e.code}};
                          },
                          [&](const EncoderEdit &e) -> StepText {
                              return {e.direction == 0 ? "layer {}, encoder {} clockwise: {} → {}"
                                                       : "layer {}, encoder {} counter-clockwise: {} → {}",
                                      {std::to_string(e.layer), std::to_string(e.index),
                                       std::get<EncoderEdit>(undo).code, e.code}};
                          },
                          [&](const LayoutOptionsEdit &) -> StepText {
                              return {"Layout options", {}};
                          },
                          [&](const MacroBufferEdit &e) -> StepText {
                              // Named by the macros that differ, not by the buffer's unused tail.
                              const auto before =
                                  split_macros(std::get<MacroBufferEdit>(undo).data, keyboard.macro_count);
                              const auto after = split_macros(e.data, keyboard.macro_count);
                              std::vector<std::string> changed;
                              for (size_t i = 0; i < before.size(); ++i)
                                  if (before[i] != after[i])
                                      changed.push_back("M" + std::to_string(i));
                              if (changed.size() == 1)
                                  return {"Macro {}", changed};
                              if (changed.empty())
                                  return {"Macros", {}};
                              return {"Macros {}", {joined(changed)}};
                          },
                          [&](const SettingsEdit &) -> StepText {
                              return {"QMK settings", {}};
                          },
                          [&](const SettingsResetEdit &) -> StepText {
                              return {"QMK settings reset", {}};
                          },
                          [&](const LightingEdit &e) -> StepText {
                              return {lighting_text(e.value), {}};
                          },
                          [&](const auto &) -> StepText {
                              return {"Change", {}};
                          },
                      },
                      done);
}

StepText describe_step(const Keyboard &keyboard, const EditStep &step)
{
    if (!step.text.templ.empty())
        return step.text;
    if (step.parts.size() == 1)
        return describe_edit(keyboard, step.parts.front());
    // Several entries of one table saved together: "Tap dance 1, 3".
    const EntryOf first = step.parts.empty() ? EntryOf{} : entry_of(step.parts.front().done);
    if (first.text) {
        std::vector<std::string> indices;
        for (const EditPair &part : step.parts) {
            const EntryOf entry = entry_of(part.done);
            if (!entry.text || std::string(entry.text) != first.text) {
                indices.clear();
                break;
            }
            const std::string index = std::to_string(entry.index);
            if (std::find(indices.begin(), indices.end(), index) == indices.end())
                indices.push_back(index);
        }
        if (!indices.empty())
            return {first.text, {joined(indices)}};
    }
    // One place changed several times (a slider drag): named like its edit.
    if (std::all_of(step.parts.begin(), step.parts.end(),
                    [&](const EditPair &p) { return same_place(p.done, step.parts.front().done); }) &&
        !step.parts.empty())
        return describe_edit(keyboard, step.parts.front());
    return {"{} changes", {std::to_string(step.parts.size())}};
}

EditHistory::EditHistory(const std::shared_ptr<Keyboard> &keyboard, size_t depth)
    : keyboard_(keyboard), depth_(std::max<size_t>(depth, 1))
{
    if (keyboard)
        listener_ =
            keyboard->add_edit_listener([this](const Edit &edit, const Edit &inverse, uint64_t step,
                                               const StepText &text) { heard(edit, inverse, step, text); });
}

EditHistory::~EditHistory()
{
    if (const auto kb = keyboard_.lock())
        kb->remove_edit_listener(listener_);
}

void EditHistory::heard(const Edit &edit, const Edit &inverse, uint64_t step, const StepText &text)
{
    if (replaying_)
        return;
    const auto kb = keyboard_.lock();
    if (!kb)
        return;
    // A new change takes away what was undone.
    redo_.clear();
    if (step != 0 && step == open_step_ && !undo_.empty()) {
        EditStep &last = undo_.back();
        // The same place written again within the step: the first value to go
        // back to stays, the newest value is what a redo writes.
        if (!last.parts.empty() && same_place(last.parts.back().done, edit))
            last.parts.back().done = edit;
        else
            last.parts.push_back({edit, inverse});
        if (text.templ.empty())
            last.text = describe_step(*kb, EditStep{{}, last.parts});
        changed();
        return;
    }
    EditStep added{text, {{edit, inverse}}};
    if (added.text.templ.empty())
        added.text = describe_step(*kb, added);
    open_step_ = step;
    push_undo(std::move(added));
    changed();
}

void EditHistory::push_undo(EditStep step)
{
    undo_.push_back(std::move(step));
    while (undo_.size() > depth_)
        undo_.pop_front();
}

StepOutcome EditHistory::undo(const Applier &apply)
{
    StepOutcome outcome;
    const auto kb = keyboard_.lock();
    if (!kb || undo_.empty())
        return outcome;
    // Nothing more joins this step once it was taken back.
    open_step_ = 0;
    EditStep &step = undo_.back();
    outcome.text = step.text;
    outcome.parts = step.parts.size();
    size_t left = step.parts.size();
    {
        Replaying replaying(replaying_);
        try {
            for (; left > 0; --left) {
                const EditPair &part = step.parts[left - 1];
                if (apply)
                    apply(*kb, part.undo);
                else
                    kb->apply(part.undo);
                outcome.applied.push_back(part.undo);
                outcome.went.push_back(describe_edit(*kb, part));
                if (std::holds_alternative<SettingsResetEdit>(part.done))
                    outcome.settings_may_differ = true;
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
    }
    if (left == step.parts.size())
        return outcome; // nothing went back: the history stays as it was
    EditStep undone{step.text, {step.parts.begin() + static_cast<std::ptrdiff_t>(left), step.parts.end()}};
    step.parts.resize(left);
    if (step.parts.empty())
        undo_.pop_back();
    redo_.push_back(std::move(undone));
    changed();
    return outcome;
}

StepOutcome EditHistory::redo(const Applier &apply)
{
    StepOutcome outcome;
    const auto kb = keyboard_.lock();
    if (!kb || redo_.empty())
        return outcome;
    open_step_ = 0;
    EditStep &step = redo_.back();
    outcome.text = step.text;
    outcome.parts = step.parts.size();
    EditStep redone{step.text, {}};
    {
        Replaying replaying(replaying_);
        try {
            for (const EditPair &part : step.parts) {
                // The inverse is taken afresh: it is what the keyboard held just now.
                Edit inverse = apply ? apply(*kb, part.done) : kb->apply(part.done);
                redone.parts.push_back({part.done, std::move(inverse)});
                outcome.applied.push_back(part.done);
                outcome.went.push_back(describe_edit(*kb, redone.parts.back()));
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
    }
    if (redone.parts.empty())
        return outcome;
    step.parts.erase(step.parts.begin(),
                     step.parts.begin() + static_cast<std::ptrdiff_t>(redone.parts.size()));
    if (step.parts.empty())
        redo_.pop_back();
    push_undo(std::move(redone));
    changed();
    return outcome;
}

void EditHistory::clear()
{
    undo_.clear();
    redo_.clear();
    open_step_ = 0;
    changed();
}

void EditHistory::changed()
{
    if (on_change_)
        on_change_();
}

} // namespace nolt
