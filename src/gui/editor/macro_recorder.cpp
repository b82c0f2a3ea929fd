#include "gui/editor/macro_recorder.h"

#include "core/format.h"
#include "core/log.h"
#include "gui/error_text.h"
#include "gui/i18n.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"
#include "gui/widgets/key_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace nolt
{

namespace
{

const char *const CONTEXT = "MacroRecorder";

// The buffer's macros, one piece each, without their terminators.
std::vector<Bytes> split_at_zero(const Bytes &data)
{
    std::vector<Bytes> out(1);
    for (uint8_t b : data) {
        if (b == 0)
            out.emplace_back();
        else
            out.back().push_back(b);
    }
    return out;
}

} // namespace

MacroRecorder::MacroRecorder(std::unique_ptr<Recorder> rec) : recorder(std::move(rec))
{
    tabs = new TabWidgetWithKeycodes();
    lbl_memory = new QLabel();
    btn_save = new QPushButton(nolt::tr(CONTEXT, "Save"));
    btn_revert = new QPushButton(nolt::tr(CONTEXT, "Revert"));
    connect(btn_save, &QPushButton::clicked, this, &MacroRecorder::on_save);
    connect(btn_revert, &QPushButton::clicked, this, &MacroRecorder::on_revert);

    auto *buttons = new QHBoxLayout();
    buttons->addWidget(lbl_memory);
    buttons->addStretch();
    buttons->addWidget(btn_save);
    buttons->addWidget(btn_revert);
    box()->addWidget(tabs);
    box()->addLayout(buttons);

    if (recorder) {
        connect(recorder.get(), &Recorder::keystroke, this, &MacroRecorder::on_keystroke,
                Qt::QueuedConnection);
        // Queued like the keystrokes, so that every key reaches the page before the end.
        connect(recorder.get(), &Recorder::stopped, this, &MacroRecorder::on_stop, Qt::QueuedConnection);
        connect(recorder.get(), &Recorder::failed, this,
                [this](const QString &message) { last_failure_ = message; });
    }
}

MacroRecorder::~MacroRecorder()
{
    if (recorder) {
        recorder->disconnect(this);
        if (recorder->is_recording())
            recorder->stop();
    }
}

void MacroRecorder::warn(const QString &text)
{
    if (prompts().recording_failed) {
        prompts().recording_failed(text);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::Ok, tabs);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

bool MacroRecorder::valid()
{
    return dynamic_cast<NoltKeyboard *>(device.get()) != nullptr;
}

void MacroRecorder::rebuild(std::shared_ptr<NoltDevice> dev)
{
    BasicEditor::rebuild(dev);
    // Another keyboard ends a recording unused: its keys belong to the old pages.
    if (recorder && recorder->is_recording()) {
        recorder->stop();
        keystrokes.clear();
        last_failure_.clear();
        if (recording_tab)
            recording_tab->post_record();
        recording_tab = nullptr;
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabEnabled(i, true);
    }
    if (!valid()) {
        keyboard.reset();
        if (unsaved_) {
            unsaved_ = false;
            emit unsaved_changed();
        }
        return;
    }
    keyboard = static_cast<NoltKeyboard &>(*device).keyboard;
    show_pages();
}

void MacroRecorder::show_pages()
{
    if (!keyboard)
        return;
    const size_t count = static_cast<size_t>(std::max(keyboard->macro_count, 0));
    while (macro_tabs.size() < count) {
        MacroPageContext context;
        context.keyboard = [this]() -> const ProtocolMacro * { return keyboard.get(); };
        auto *page = new MacroTab(context, recorder != nullptr, tabs);
        // Only an edit marks a page changed, never its filling.
        connect(page, &MacroTab::changed, this, [this, page] {
            if (!suppress_change)
                page->edited = true;
            on_change();
        });
        connect(page, &MacroTab::record, this, &MacroRecorder::on_record);
        connect(page, &MacroTab::record_stop, this, &MacroRecorder::on_tab_stop);
        macro_tabs.emplace_back(page);
    }
    while (tabs->count() > 0)
        tabs->removeTab(0);
    for (size_t i = 0; i < count; ++i)
        tabs->addTab(macro_tabs[i], QString());
    deserialize(keyboard->image().macro);
    on_change();
}

std::vector<MacroTab *> MacroRecorder::shown_tabs() const
{
    std::vector<MacroTab *> out;
    const size_t count = keyboard ? static_cast<size_t>(std::max(keyboard->macro_count, 0)) : 0;
    for (size_t i = 0; i < count && i < macro_tabs.size(); ++i)
        out.push_back(macro_tabs[i]);
    return out;
}

void MacroRecorder::deserialize(const Bytes &data)
{
    suppress_change = true;
    const std::vector<MacroActions> macros = keyboard->macros_deserialize(data);
    const std::vector<Bytes> pieces = split_at_zero(data);
    const std::vector<MacroTab *> pages = shown_tabs();
    for (size_t i = 0; i < pages.size(); ++i) {
        pages[i]->clear();
        if (i < macros.size())
            for (const ActionPtr &action : macros[i])
                pages[i]->add_action(ui_action(action));
        pages[i]->stored = i < pieces.size() ? pieces[i] : Bytes();
        pages[i]->edited = false;
        pages[i]->exact = keyboard->macro_is_exact(pages[i]->stored);
    }
    suppress_change = false;
}

Bytes MacroRecorder::page_data(MacroTab *page, int index) const
{
    return page->edited ? keyboard->macro_serialize(page->actions(), index) : page->stored;
}

Bytes MacroRecorder::pages_data() const
{
    Bytes out;
    const std::vector<MacroTab *> pages = shown_tabs();
    for (size_t i = 0; i < pages.size(); ++i) {
        const Bytes one = page_data(pages[i], static_cast<int>(i));
        out.insert(out.end(), one.begin(), one.end());
        out.push_back(0);
    }
    return out;
}

QString MacroRecorder::encode_error_text(const std::exception &e)
{
    if (auto *refused = dynamic_cast<const MacroActionRefused *>(&e))
        return macro_refusal_text(*refused);
    return error_text(e);
}

void MacroRecorder::on_change()
{
    if (suppress_change || !keyboard)
        return;
    const std::vector<MacroTab *> pages = shown_tabs();
    const std::vector<Bytes> stored = split_at_zero(keyboard->image().macro);
    // Titles first: each page on its own, so one page that cannot be encoded
    // still lets the others show whether they changed.
    bool any = false;
    for (size_t i = 0; i < pages.size(); ++i) {
        bool changed = true;
        try {
            changed = i >= stored.size() || stored[i] != page_data(pages[i], static_cast<int>(i));
        } catch (const std::exception &) {
        }
        any = any || changed;
        tabs->setTabText(static_cast<int>(i), QStringLiteral("M%1%2").arg(i).arg(changed ? "*" : ""));
        pages[i]->set_inexact(!pages[i]->edited && !pages[i]->exact);
    }
    if (any != unsaved_) {
        unsaved_ = any;
        emit unsaved_changed();
    }

    Bytes data;
    try {
        data = pages_data();
    } catch (const std::exception &e) {
        // Something on a page cannot go into the buffer: say what, and do not save.
        lbl_memory->setText(QString::fromStdString(
            format(nolt::tr(CONTEXT, std::string("Cannot save: {}")), encode_error_text(e).toStdString())));
        lbl_memory->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
        btn_save->setEnabled(false);
        return;
    }
    const size_t used = data.size();
    const size_t memory = static_cast<size_t>(std::max(keyboard->macro_memory, 0));
    lbl_memory->setText(QString::fromStdString(
        format(nolt::tr(CONTEXT, std::string("Memory used by macros: {}/{}")), used, memory)));
    lbl_memory->setStyleSheet(used > memory ? QStringLiteral("QLabel { color: red; }") : QString());
    btn_save->setEnabled(data != keyboard->image().macro && used <= memory);
}

void MacroRecorder::on_save()
{
    if (!keyboard)
        return;
    const Bytes data = pages_data();
    // Held for the write: the unlock it asks for runs an event loop.
    const std::shared_ptr<Keyboard> kb = keyboard;
    Unlocker::apply_edit(*kb, MacroBufferEdit{data});
    if (keyboard != kb)
        return; // the pages were rebuilt for another keyboard meanwhile
    // The pages now stand for what the keyboard holds.
    const std::vector<Bytes> pieces = split_at_zero(keyboard->image().macro);
    const std::vector<MacroTab *> pages = shown_tabs();
    for (size_t i = 0; i < pages.size() && i < pieces.size(); ++i) {
        if (pages[i]->edited)
            pages[i]->exact = keyboard->macro_is_exact(pieces[i]);
        pages[i]->stored = pieces[i];
        pages[i]->edited = false;
    }
    on_change();
}

void MacroRecorder::show_edits(const std::vector<Edit> &edits)
{
    if (!keyboard)
        return;
    for (const Edit &e : edits)
        if (std::holds_alternative<MacroBufferEdit>(e)) {
            show_pages();
            return;
        }
}

void MacroRecorder::on_revert()
{
    if (!keyboard)
        return;
    keyboard->reload_macros();
    show_pages();
}

void MacroRecorder::on_record(MacroTab *page, bool append)
{
    if (!recorder || recorder->is_recording())
        return;
    recording_tab = page;
    recording_append = append;
    last_failure_.clear();
    page->pre_record();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i) != page)
            tabs->setTabEnabled(i, false);
    keystrokes.clear();
    recorder->start(tabs);
}

void MacroRecorder::on_tab_stop()
{
    if (recorder)
        recorder->stop();
}

void MacroRecorder::on_keystroke(BasicKeyPtr key)
{
    if (recording_tab && key)
        keystrokes.push_back(std::move(key));
}

void MacroRecorder::on_stop()
{
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabEnabled(i, true);
    MacroTab *page = recording_tab;
    recording_tab = nullptr;
    const QString failure = last_failure_;
    last_failure_.clear();
    if (!page)
        return;
    page->post_record();
    if (!failure.isEmpty()) {
        // Nothing was recorded: the page stays as it was.
        log::warning("macro recording: " + failure.toStdString());
        warn(failure);
        if (keystrokes.empty())
            return;
    }
    page->edited = true;
    if (!recording_append)
        page->clear();
    if (!keyboard) {
        keystrokes.clear();
        return;
    }
    MacroActions actions;
    for (const BasicKeyPtr &key : macro_optimize(keystrokes))
        actions.push_back(key->to_action());
    keystrokes.clear();
    // Encoding and decoding joins neighbouring actions of the same kind.
    try {
        actions = keyboard->macro_deserialize(keyboard->macro_serialize(actions));
    } catch (const std::exception &e) {
        warn(encode_error_text(e));
        on_change();
        return;
    }
    for (const ActionPtr &action : actions)
        page->add_action(ui_action(action));
    on_change();
}

} // namespace nolt
