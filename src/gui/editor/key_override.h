// The "Key Overrides" tab: one page per key override, with its layers, trigger,
// modifiers, replacement and options; each edit written at once.
#pragma once

#include "gui/editor/dynamic_editor.h"

namespace nolt
{

class SingleKeyWidget;

// The six option check boxes of a key override, bits 0 to 5, in a column.
class KeyOverrideOptionsUI : public QWidget
{
    Q_OBJECT
  public:
    explicit KeyOverrideOptionsUI(QWidget *parent = nullptr);
    // The options from the boxes; `enabled` is left false.
    KeyOverrideOptions value() const;
    void set_value(const KeyOverrideOptions &options);
    std::array<CheckBoxNoPadding *, 6> boxes{};

  signals:
    void changed();
};

class KeyOverrideEntryUI : public EntryUI
{
    Q_OBJECT
  public:
    KeyOverrideEntryUI();
    void load(const KeyOverrideEntry &entry);
    KeyOverrideEntry save() const;

    CheckBoxNoPadding *enable = nullptr;
    LayersUI *layers = nullptr;
    SingleKeyWidget *trigger = nullptr;
    ModsUI *trigger_mods = nullptr;
    ModsUI *negative_mods = nullptr;
    ModsUI *suppressed_mods = nullptr;
    SingleKeyWidget *replacement = nullptr;
    KeyOverrideOptionsUI *options = nullptr;
};

class KeyOverride : public WriteOnEditEditor
{
    Q_OBJECT
  public:
    explicit KeyOverride(QWidget *parent = nullptr);
    KeyOverrideEntryUI *entry(int index) { return static_cast<KeyOverrideEntryUI *>(page(index)); }

  protected:
    std::unique_ptr<EntryUI> new_page(int index) override;
    int count(const Keyboard &kb) const override { return kb.key_override_count; }
    int held(const Keyboard &kb) const override
    {
        return static_cast<int>(kb.image().key_override_entries.size());
    }
    void load_page(int index) override;
    void write_page(int index) override;
    bool holds(const Edit &edit) const override { return std::holds_alternative<KeyOverrideEdit>(edit); }
};

} // namespace nolt
