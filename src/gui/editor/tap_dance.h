// The "Tap Dance" tab: one page per tap-dance entry. Key changes are written at
// once; tapping-term changes wait for "Save", and a page that differs from the
// keyboard is marked with "*".
#pragma once

#include "gui/editor/dynamic_editor.h"

#include <QLabel>

class QPushButton;
class QSpinBox;

namespace nolt
{

class SingleKeyWidget;

class TapDanceEntryUI : public EntryUI
{
    Q_OBJECT
  public:
    // Terms the tapping-term field offers; a larger one read from the keyboard
    // widens it, so that showing an entry never changes it.
    static constexpr int MAX_TAPPING_TERM = 10000;

    explicit TapDanceEntryUI(int index);
    void load(const TapDanceEntry &entry);
    TapDanceEntry save() const;

    std::array<SingleKeyWidget *, 4> keys{}; // on tap, on hold, on double tap, on tap + hold
    QSpinBox *tapping_term = nullptr;
    QLabel *hint = nullptr;

  signals:
    // A key change is reported as `changed`; a tapping-term change as this.
    void term_changed();
};

class TapDance : public DynamicEntryEditor
{
    Q_OBJECT
  public:
    explicit TapDance(QWidget *parent = nullptr);

    // Writes every page (pending tapping terms included), then updates the marks.
    void on_save();
    // Reads the counts again and shows the keyboard's entries as held in memory.
    void on_revert();
    // Page titles "{}*" where a page differs from the keyboard; "Save" only then.
    void update_modified_state();
    // A tapping term typed but not saved.
    bool has_unsaved_edits() const override;

    TapDanceEntryUI *entry(int index) { return static_cast<TapDanceEntryUI *>(page(index)); }
    QPushButton *btn_save;
    QPushButton *btn_revert;

  protected:
    std::unique_ptr<EntryUI> new_page(int index) override;
    int count(const Keyboard &kb) const override { return kb.tap_dance_count; }
    int held(const Keyboard &kb) const override
    {
        return static_cast<int>(kb.image().tap_dance_entries.size());
    }
    void load_page(int index) override;
    QString title(int index) const override { return QString::number(index); }
    void after_rebuild() override { update_modified_state(); }
    bool holds(const Edit &edit) const override { return std::holds_alternative<TapDanceEdit>(edit); }
    // A key changed: every page is written.
    void on_page_changed() override { on_save(); }
};

} // namespace nolt
