// The undo history of one keyboard: every change the user made to it, as
// steps of applied edits with the edits that put them back. It listens to the
// keyboard's edits; undo and redo go back through Keyboard::apply (or the
// caller's way to it, which may run the unlock first).
#pragma once

#include "core/protocol/edit.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace nolt
{

class Keyboard;

// One applied edit and the edit that puts back what it replaced.
struct EditPair {
    Edit done;
    Edit undo;
};

// One change of the user's: what the menu calls it and its edits, in the
// order they were applied.
struct EditStep {
    StepText text;
    std::vector<EditPair> parts;
};

// What an undo or redo did.
struct StepOutcome {
    StepText text;              // the step's
    size_t parts = 0;           // the edits of the step
    std::vector<StepText> went; // the edits that went through, in the order applied
    std::vector<Edit> applied;  // and those edits themselves, for the editors to show
    std::exception_ptr error;   // why it stopped; none when it completed
    // An undone settings reset: only the settings the program knows were put
    // back; others keep the firmware's defaults.
    bool settings_may_differ = false;
    bool complete() const { return !error; }
};

class EditHistory
{
  public:
    static constexpr size_t DEFAULT_DEPTH = 1000;

    // Applies one edit and returns its inverse; by default Keyboard::apply.
    using Applier = std::function<Edit(Keyboard &, const Edit &)>;

    explicit EditHistory(const std::shared_ptr<Keyboard> &keyboard, size_t depth = DEFAULT_DEPTH);
    ~EditHistory();
    EditHistory(const EditHistory &) = delete;
    EditHistory &operator=(const EditHistory &) = delete;

    // The keyboard it records, or none once that is gone.
    std::shared_ptr<Keyboard> keyboard() const { return keyboard_.lock(); }

    bool can_undo() const { return !undo_.empty(); }
    bool can_redo() const { return !redo_.empty(); }
    // The step an undo or redo would take; only while there is one.
    const EditStep &next_undo() const { return undo_.back(); }
    const EditStep &next_redo() const { return redo_.back(); }
    size_t undo_count() const { return undo_.size(); }
    size_t redo_count() const { return redo_.size(); }

    // Takes the newest step back: its edits are undone newest first. When one
    // fails, what was undone until then becomes a step to redo and the rest
    // stays to undo, so the history stays true to the keyboard; the outcome
    // says what went. Nothing to undo does nothing.
    StepOutcome undo(const Applier &apply = nullptr);
    // Applies the step undone last again, oldest edit first; a failure splits
    // it as undo does.
    StepOutcome redo(const Applier &apply = nullptr);
    void clear();

    // Called whenever the steps change.
    void set_on_change(std::function<void()> callback) { on_change_ = std::move(callback); }

  private:
    void heard(const Edit &edit, const Edit &inverse, uint64_t step, const StepText &text);
    void push_undo(EditStep step);
    void changed();

    std::weak_ptr<Keyboard> keyboard_;
    int listener_ = -1;
    size_t depth_;
    std::deque<EditStep> undo_, redo_;
    // The keyboard's step the newest undo step was recorded in, while more of
    // its edits may follow.
    uint64_t open_step_ = 0;
    bool replaying_ = false;
    std::function<void()> on_change_;
};

// What the menu calls one edit: for a key "layer 1, key 0,3: KC_B → KC_A"
// (what it held first), for the others their table and entry.
StepText describe_edit(const Keyboard &keyboard, const EditPair &pair);
// What the menu calls a step: its own text, or made from its edits.
StepText describe_step(const Keyboard &keyboard, const EditStep &step);

} // namespace nolt
