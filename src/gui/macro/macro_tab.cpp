#include "gui/macro/macro_tab.h"

#include "core/format.h"
#include "core/json_parse.h"
#include "core/protocol/constants.h"
#include "gui/i18n.h"
#include "gui/textbox_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace nolt
{

namespace
{

const char *const CONTEXT = "MacroTab";

// One value of a saved form as the text editor shows it: lists on one line
// with ", " between their items.
std::string to_text(const Json &value)
{
    if (!value.is_array())
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string out = "[";
    for (size_t i = 0; i < value.size(); ++i) {
        if (i)
            out += ", ";
        out += to_text(value[i]);
    }
    return out + "]";
}

QString element_error(size_t index, const std::string &why)
{
    return QString::fromStdString(format(nolt::tr(CONTEXT, std::string("Element {}: {}")), index + 1, why));
}

std::string translated(const MacroMessage &message)
{
    const std::string tmpl = nolt::tr(CONTEXT, message.tmpl);
    return message.args.empty() ? tmpl : format_list(tmpl, message.args);
}

} // namespace

QString macro_refusal_text(const MacroActionRefused &refusal)
{
    std::vector<std::string> args = refusal.frame_args();
    args.push_back(translated(refusal.reason));
    return QString::fromStdString(format_list(nolt::tr(CONTEXT, refusal.frame()), args));
}

MacroTab::MacroTab(MacroPageContext context, bool enable_recorder, QWidget *parent)
    : QWidget(parent), context_(std::move(context)), enable_recorder_(enable_recorder)
{
    lines_container = new QWidget();
    lines_container->setObjectName(QStringLiteral("macro_lines"));
    lines_container->setStyleSheet(QStringLiteral("#macro_lines { background: transparent; }"));
    auto *vbox = new QVBoxLayout(lines_container);
    lines_layout = new QGridLayout();
    vbox->addLayout(lines_layout);
    vbox->addStretch();

    scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(lines_container);

    btn_text_window = new QPushButton(nolt::tr(CONTEXT, "Open Text Editor..."));
    btn_add = new QPushButton(nolt::tr(CONTEXT, "Add action"));
    btn_tap_enter = new QPushButton(nolt::tr(CONTEXT, "Tap Enter"));
    btn_record = new QPushButton(nolt::tr(CONTEXT, "Record macro"));
    record_menu = new QMenu(btn_record);
    record_append_act = record_menu->addAction(nolt::tr(CONTEXT, "Append to current"));
    record_replace_act = record_menu->addAction(nolt::tr(CONTEXT, "Replace everything"));
    btn_record->setMenu(record_menu);
    btn_record->setVisible(enable_recorder_);
    btn_record_stop = new QPushButton(nolt::tr(CONTEXT, "Stop recording"));
    btn_record_stop->hide();

    connect(btn_text_window, &QPushButton::clicked, this, &MacroTab::on_text_window);
    connect(btn_add, &QPushButton::clicked, this, &MacroTab::on_add_action);
    connect(btn_tap_enter, &QPushButton::clicked, this, &MacroTab::on_tap_enter);
    connect(record_append_act, &QAction::triggered, this, [this] { emit record(this, true); });
    connect(record_replace_act, &QAction::triggered, this, [this] { emit record(this, false); });
    connect(btn_record_stop, &QPushButton::clicked, this, &MacroTab::record_stop);

    auto *buttons = new QHBoxLayout();
    buttons->addWidget(btn_text_window);
    buttons->addStretch();
    buttons->addWidget(btn_add);
    buttons->addWidget(btn_tap_enter);
    buttons->addWidget(btn_record);
    buttons->addWidget(btn_record_stop);

    lbl_inexact = new QLabel(nolt::tr(
        CONTEXT, "The keyboard holds bytes in this macro that the editor cannot show exactly. They are "
                 "kept as they are unless you change this macro."));
    lbl_inexact->setWordWrap(true);
    lbl_inexact->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbl_inexact);
    layout->addWidget(scroll);
    layout->addLayout(buttons);
}

int MacroTab::nolt_protocol() const
{
    const ProtocolMacro *kb = context_.keyboard ? context_.keyboard() : nullptr;
    return kb ? kb->nolt_protocol : 0;
}

void MacroTab::set_inexact(bool inexact)
{
    lbl_inexact->setVisible(inexact);
}

KeycodeFilter MacroTab::keycode_filter() const
{
    return nolt_protocol() < NOLT_PROTOCOL_EXT_MACROS ? keycode_filter_masked : nullptr;
}

void MacroTab::add_action(std::unique_ptr<BasicActionUI> action)
{
    if (!action)
        return;
    auto *line = new MacroLine(
        lines_container, lines_layout, std::move(action), nolt_protocol() >= NOLT_PROTOCOL_ADVANCED_MACROS,
        [this] { return keycode_filter(); }, this);
    connect(line, &MacroLine::changed, this, &MacroTab::changed);
    connect(line, &MacroLine::move_up, this, [this](MacroLine *l) { on_move(l, -1); });
    connect(line, &MacroLine::move_down, this, [this](MacroLine *l) { on_move(l, 1); });
    connect(line, &MacroLine::remove_requested, this, &MacroTab::on_remove);
    lines.push_back(line);
    line->insert(static_cast<int>(lines.size()) - 1);
    emit changed();
}

void MacroTab::clear()
{
    for (MacroLine *line : lines) {
        line->discard();
        line->deleteLater();
    }
    lines.clear();
}

MacroActions MacroTab::actions() const
{
    MacroActions out;
    for (const MacroLine *line : lines)
        out.push_back(line->action());
    return out;
}

void MacroTab::pre_record()
{
    btn_record->hide();
    btn_add->hide();
    btn_tap_enter->hide();
    btn_text_window->hide();
    btn_record_stop->show();
}

void MacroTab::post_record()
{
    btn_record->setVisible(enable_recorder_);
    btn_add->show();
    btn_tap_enter->show();
    btn_text_window->show();
    btn_record_stop->hide();
}

void MacroTab::on_add_action()
{
    add_action(ui_action(ActionType::Text));
}

void MacroTab::on_tap_enter()
{
    add_action(ui_action(std::make_shared<ActionTap>(std::vector<std::string>{"KC_ENTER"})));
}

void MacroTab::place_lines()
{
    for (MacroLine *line : lines)
        line->remove();
    for (size_t k = 0; k < lines.size(); ++k)
        lines[k]->insert(static_cast<int>(k));
}

void MacroTab::on_move(MacroLine *line, int direction)
{
    const auto it = std::find(lines.begin(), lines.end(), line);
    if (it == lines.end())
        return;
    const long at = it - lines.begin();
    const long other = at + direction;
    if (other < 0 || other >= static_cast<long>(lines.size()))
        return;
    std::swap(lines[static_cast<size_t>(at)], lines[static_cast<size_t>(other)]);
    lines[static_cast<size_t>(at)]->remove();
    lines[static_cast<size_t>(other)]->remove();
    lines[static_cast<size_t>(at)]->insert(static_cast<int>(at));
    lines[static_cast<size_t>(other)]->insert(static_cast<int>(other));
    emit changed();
}

void MacroTab::on_remove(MacroLine *line)
{
    const auto it = std::find(lines.begin(), lines.end(), line);
    if (it == lines.end())
        return;
    lines.erase(it);
    line->discard();
    line->deleteLater();
    place_lines();
    emit changed();
}

QString MacroTab::macro_text() const
{
    Json forms = Json::array();
    for (const MacroLine *line : lines)
        forms.push_back(line->action()->save());
    return QString::fromStdString(to_text(forms));
}

MacroTab::ParsedText MacroTab::parse_text(const QString &input) const
{
    using Kind = MacroTextRefusal::Kind;
    ParsedText out;
    const std::string text = input.size() < 6 ? std::string("[]") : input.toStdString();
    const ProtocolMacro *kb = context_.keyboard ? context_.keyboard() : nullptr;
    const size_t limit =
        kb ? macro_size_limit(kb->macro_count, kb->macro_memory) : std::numeric_limits<size_t>::max();
    ParsedMacroText parsed = parse_macro_text(text, nolt_protocol(), limit);
    if (!parsed.refusal) {
        out.actions = std::move(parsed.actions);
        return out;
    }
    const MacroTextRefusal &r = *parsed.refusal;
    switch (r.kind) {
    case Kind::NotJson:
        out.error = QString::fromStdString(
            format(nolt::tr(CONTEXT, std::string("This is not valid JSON: {}")), r.detail));
        break;
    case Kind::NotAList:
        out.error =
            nolt::tr(CONTEXT, "A macro must be a list of actions, such as [[\"text\", \"hello\"], [\"tap\", "
                              "\"KC_ENTER\"]].");
        break;
    case Kind::ElementNotList:
        out.error = element_error(
            r.element, nolt::tr(CONTEXT, std::string("it is not a list such as [\"tap\", \"KC_A\"]")));
        break;
    case Kind::NoActionName:
        out.error =
            element_error(r.element, nolt::tr(CONTEXT, std::string("it does not start with the action's name "
                                                                   "(text, down, up, tap or delay)")));
        break;
    case Kind::NoDelays:
        out.error = element_error(r.element,
                                  nolt::tr(CONTEXT, std::string("this keyboard cannot wait inside a macro")));
        break;
    case Kind::NoValue:
        out.error = element_error(r.element, nolt::tr(CONTEXT, std::string("its value is missing")));
        break;
    case Kind::NotAText:
        out.error = element_error(r.element, nolt::tr(CONTEXT, std::string("its value must be a text")));
        break;
    case Kind::NotANumber:
        out.error = element_error(
            r.element, nolt::tr(CONTEXT, std::string("its value must be a whole number of milliseconds")));
        break;
    case Kind::NotAKeyName:
        out.error = element_error(
            r.element, format(nolt::tr(CONTEXT, std::string("its item {} is not a keycode name")), r.detail));
        break;
    case Kind::Refused:
        out.error = element_error(r.element, translated(r.reason));
        break;
    case Kind::TooLong:
        out.error = QString::fromStdString(translated(r.reason));
        break;
    }
    return out;
}

QString MacroTab::apply_text(const QString &text)
{
    ParsedText parsed = parse_text(text);
    if (!parsed.error.isEmpty())
        return parsed.error;
    clear();
    for (const ActionPtr &action : parsed.actions)
        add_action(ui_action(action));
    emit changed();
    return {};
}

void MacroTab::on_text_window()
{
    TextboxWindow dialog(macro_text(), QStringLiteral("nlm"), QStringLiteral("Nolt macro"),
                         QStringLiteral("utf-8"), this);
    dialog.validator = [this](const QString &text) { return parse_text(text).error; };
    if (dialog.exec() != QDialog::Accepted)
        return;
    apply_text(dialog.getText());
}

} // namespace nolt
