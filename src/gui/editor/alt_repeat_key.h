// The "Alt Repeat Key" tab: one page per alt repeat key, with the last key, the
// alt key, the allowed modifiers and the options; each edit written at once.
#pragma once

#include "gui/editor/dynamic_editor.h"

namespace nolt
{

class SingleKeyWidget;

// The three option check boxes of an alt repeat key, bits 0 to 2.
class AltRepeatKeyOptionsUI : public QWidget
{
    Q_OBJECT
  public:
    explicit AltRepeatKeyOptionsUI(QWidget *parent = nullptr);
    // The options from the boxes; `enabled` is left false.
    AltRepeatKeyOptions value() const;
    void set_value(const AltRepeatKeyOptions &options);
    std::array<CheckBoxNoPadding *, 3> boxes{};

  signals:
    void changed();
};

class AltRepeatKeyEntryUI : public EntryUI
{
    Q_OBJECT
  public:
    AltRepeatKeyEntryUI();
    void load(const AltRepeatKeyEntry &entry);
    AltRepeatKeyEntry save() const;

    CheckBoxNoPadding *enable = nullptr;
    SingleKeyWidget *last_key = nullptr;
    SingleKeyWidget *alt_key = nullptr;
    ModsUI *allowed_mods = nullptr;
    AltRepeatKeyOptionsUI *options = nullptr;
};

class AltRepeatKey : public WriteOnEditEditor
{
    Q_OBJECT
  public:
    explicit AltRepeatKey(QWidget *parent = nullptr);
    AltRepeatKeyEntryUI *entry(int index) { return static_cast<AltRepeatKeyEntryUI *>(page(index)); }

  protected:
    std::unique_ptr<EntryUI> new_page(int index) override;
    int count(const Keyboard &kb) const override { return kb.alt_repeat_key_count; }
    int held(const Keyboard &kb) const override
    {
        return static_cast<int>(kb.image().alt_repeat_key_entries.size());
    }
    void load_page(int index) override;
    void write_page(int index) override;
    bool holds(const Edit &edit) const override { return std::holds_alternative<AltRepeatKeyEdit>(edit); }
};

} // namespace nolt
