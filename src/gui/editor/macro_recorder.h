// The "Macros" tab: one page per macro of the keyboard, the memory the macros
// take, "Save" and "Revert", and recording a macro from the computer's keyboard.
#pragma once

#include "core/protocol/keyboard_comm.h"
#include "gui/editor/basic_editor.h"
#include "gui/macro/macro_key.h"
#include "gui/macro/macro_tab.h"
#include "gui/macro/recorder.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;

namespace nolt
{

class TabWidgetWithKeycodes;

class MacroRecorder : public BasicEditor
{
    Q_OBJECT
  public:
    // The platform's recorder by default; none hides the pages' record buttons.
    explicit MacroRecorder(std::unique_ptr<Recorder> recorder = create_recorder());
    ~MacroRecorder() override;

    bool valid() override;
    void rebuild(std::shared_ptr<NoltDevice> device) override;

    // Change tracking: memory label, "Save", page titles.
    void on_change();
    void on_save();
    void on_revert();
    void show_edits(const std::vector<Edit> &edits) override;
    // A page changed and not saved (also one that cannot be saved as it is).
    bool has_unsaved_edits() const override { return unsaved_; }

    // The pages shown for the keyboard (the first macro_count pages).
    std::vector<MacroTab *> shown_tabs() const;

    std::shared_ptr<Keyboard> keyboard;
    bool suppress_change = false;
    // Pages are made on demand and kept for later keyboards; the tab widget owns them.
    std::vector<QPointer<MacroTab>> macro_tabs;
    TabWidgetWithKeycodes *tabs;
    QLabel *lbl_memory;
    QPushButton *btn_save, *btn_revert;

    // Recording.
    std::unique_ptr<Recorder> recorder;
    KeyList keystrokes;
    QPointer<MacroTab> recording_tab;
    bool recording_append = false;

    void on_record(MacroTab *page, bool append);
    void on_tab_stop();
    void on_stop();
    void on_keystroke(BasicKeyPtr key);

  private:
    bool unsaved_ = false;
    // Fills the pages from a buffer without tracking the changes.
    void deserialize(const Bytes &data);
    // Makes macro_count pages and shows them; fills them from the keyboard.
    void show_pages();
    // The buffer the pages stand for: a page nobody changed keeps the bytes it
    // was filled from.
    Bytes pages_data() const;
    // One page's bytes (its macro's index names it in errors).
    Bytes page_data(MacroTab *page, int index) const;
    // The text of a failure to encode the pages, in the user's language.
    static QString encode_error_text(const std::exception &e);
    void warn(const QString &text);

    QString last_failure_;
};

} // namespace nolt
