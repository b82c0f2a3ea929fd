// The "Combos" tab: one page per combo, four keys and the output key, each
// edit written at once.
#pragma once

#include "gui/editor/dynamic_editor.h"

namespace nolt
{

class SingleKeyWidget;

class ComboEntryUI : public EntryUI
{
    Q_OBJECT
  public:
    ComboEntryUI();
    void load(const ComboEntry &entry);
    ComboEntry save() const;

    std::array<SingleKeyWidget *, 4> keys{};
    SingleKeyWidget *output = nullptr;
};

class Combos : public WriteOnEditEditor
{
    Q_OBJECT
  public:
    explicit Combos(QWidget *parent = nullptr);
    ComboEntryUI *entry(int index) { return static_cast<ComboEntryUI *>(page(index)); }

  protected:
    std::unique_ptr<EntryUI> new_page(int index) override;
    int count(const Keyboard &kb) const override { return kb.combo_count; }
    int held(const Keyboard &kb) const override { return static_cast<int>(kb.image().combo_entries.size()); }
    void load_page(int index) override;
    void write_page(int index) override;
    bool holds(const Edit &edit) const override { return std::holds_alternative<ComboEdit>(edit); }
};

} // namespace nolt
