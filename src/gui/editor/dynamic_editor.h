// What the four dynamic-entry editors share: a tab widget of up to 128 entry
// pages, shown as far as the keyboard's table goes, the page base class, and
// the modifier and layer check box groups.
#pragma once

#include "core/protocol/keyboard_comm.h"
#include "gui/editor/basic_editor.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

class QGridLayout;
class QToolButton;

namespace nolt
{

class CheckBoxNoPadding;
class TabWidgetWithKeycodes;

// One entry page. `load` fills its widgets without reporting a change;
// any edit of a widget afterwards emits `changed`.
class EntryUI : public QObject
{
    Q_OBJECT
  public:
    EntryUI();
    ~EntryUI() override;
    QWidget *widget() const { return widget_; }

  signals:
    void changed();

  protected:
    // Connected to every widget's change signal.
    void on_widget_changed();
    bool loading() const { return loading_; }
    // While alive, widget changes are not reported.
    class Loading
    {
      public:
        explicit Loading(EntryUI &ui) : ui_(ui), was_(ui.loading_) { ui.loading_ = true; }
        ~Loading() { ui_.loading_ = was_; }

      private:
        EntryUI &ui_;
        bool was_;
    };

    QPointer<QWidget> widget_; // the page; owned here until a tab widget shows it
  private:
    bool loading_ = false;
};

// The frame of the key override and alt repeat key pages: a grid, centred, in a
// frameless scroll area with a transparent background that fills `page`.
QGridLayout *make_scrolled_grid(QWidget *page);

// Eight modifier check boxes: left-hand ones on top, right-hand ones below.
class ModsUI : public QWidget
{
    Q_OBJECT
  public:
    explicit ModsUI(QWidget *parent = nullptr);
    uint8_t value() const;
    void set_value(uint8_t mask);
    std::array<CheckBoxNoPadding *, 8> boxes{};

  signals:
    void changed();
};

// Sixteen layer check boxes (0-7 on top, 8-15 below) and "Enable all" /
// "Disable all"; each box that changes state reports one change.
class LayersUI : public QWidget
{
    Q_OBJECT
  public:
    explicit LayersUI(QWidget *parent = nullptr);
    uint16_t value() const;
    void set_value(uint16_t mask);
    void set_all(bool on);
    std::array<CheckBoxNoPadding *, 16> boxes{};
    QToolButton *enable_all = nullptr;
    QToolButton *disable_all = nullptr;

  signals:
    void changed();
};

class DynamicEntryEditor : public BasicEditor
{
    Q_OBJECT
  public:
    static constexpr int MAX_PAGES = 128;

    bool valid() override;
    void rebuild(std::shared_ptr<NoltDevice> device) override;
    void show_edits(const std::vector<Edit> &edits) override;

    // How many pages are shown now.
    int shown_pages() const;
    // Page `index` (0 to 127). A page is made the first time it is needed and
    // kept for the editor's life: all 128 of the key override editor alone hold
    // some 6,000 widgets, seconds to make and to delete.
    EntryUI *page(int index);

    std::shared_ptr<Keyboard> keyboard;
    TabWidgetWithKeycodes *tabs;

  protected:
    explicit DynamicEntryEditor(QWidget *parent = nullptr);
    virtual std::unique_ptr<EntryUI> new_page(int index) = 0;
    // The table's count on this keyboard.
    virtual int count(const Keyboard &kb) const = 0;
    // The number of entries the keyboard holds in memory.
    virtual int held(const Keyboard &kb) const = 0;
    // Fills page `index` from the keyboard's entry.
    virtual void load_page(int index) = 0;
    virtual QString title(int index) const { return QString::number(index + 1); }
    virtual void after_rebuild() {}
    // Whether the edit writes this editor's table.
    virtual bool holds(const Edit &edit) const = 0;
    // A widget of some page changed.
    virtual void on_page_changed() = 0;

    void load_pages();

  private:
    std::array<std::unique_ptr<EntryUI>, MAX_PAGES> pages_;
};

// The editors that write every edit at once: each change sends every shown
// page through the table's set operation (which skips unchanged entries). A
// page whose write fails shows the keyboard's entry again and the error goes on.
class WriteOnEditEditor : public DynamicEntryEditor
{
    Q_OBJECT
  protected:
    using DynamicEntryEditor::DynamicEntryEditor;
    virtual void write_page(int index) = 0;
    void on_page_changed() override;
};

} // namespace nolt
