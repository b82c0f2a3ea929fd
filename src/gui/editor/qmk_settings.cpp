#include "gui/editor/qmk_settings.h"
#include "gui/config_snapshots.h"

#include "core/format.h"
#include "core/protocol/constants.h"
#include "gui/i18n.h"
#include "gui/prompts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace nolt
{
namespace
{

constexpr const char *CONTEXT = "QmkSettings";

bool ask(const QString &question)
{
    if (prompts().ask)
        return prompts().ask(question);
    return QMessageBox::question(nullptr, QString(), question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

// Shown on an option whose value the keyboard did not give.
const char *UNREADABLE = "This setting could not be read from the keyboard";
// Beside a number the keyboard holds outside the schema's range.
const char *OUTSIDE_RANGE = "outside the usual range ({} to {})";

} // namespace

GenericOption::GenericOption(SettingField f, QGridLayout *grid)
    : field(std::move(f)), qsid(field.qsid), container(grid), row(grid->rowCount())
{
    lbl = new QLabel(nolt::tr(CONTEXT, QString::fromStdString(field.title)));
    container->addWidget(lbl, row, 0);
}

GenericOption::~GenericOption()
{
    delete lbl;
    delete input;
}

void GenericOption::place(QWidget *w)
{
    input = w;
    container->addWidget(w, row, 1);
}

void GenericOption::set_readable(bool readable)
{
    readable_ = readable;
    const QString tip = readable ? QString() : nolt::tr(CONTEXT, UNREADABLE);
    for (QWidget *w : {static_cast<QWidget *>(lbl), input.data()}) {
        if (!w)
            continue;
        w->setEnabled(readable);
        w->setToolTip(tip);
    }
}

BooleanOption::BooleanOption(SettingField f, QGridLayout *grid) : GenericOption(std::move(f), grid)
{
    checkbox = new QCheckBox();
    place(checkbox);
    connect(checkbox, &QCheckBox::stateChanged, this, &GenericOption::changed);
}

void BooleanOption::reload(const std::map<uint16_t, uint32_t> &settings)
{
    auto it = settings.find(qsid);
    set_readable(it != settings.end());
    const QSignalBlocker block(checkbox);
    checkbox->setChecked(it != settings.end() && ((it->second >> field.bit) & 1u));
}

uint32_t BooleanOption::value() const
{
    return checkbox->isChecked() ? 1u << field.bit : 0u;
}

namespace
{
int to_int(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}
} // namespace

IntegerOption::IntegerOption(SettingField f, QGridLayout *grid) : GenericOption(std::move(f), grid)
{
    spinbox = new QSpinBox();
    spinbox->setRange(to_int(field.min), to_int(field.max));
    place(spinbox);
    note = new QLabel(
        QString::fromStdString(format(nolt::tr(CONTEXT, std::string(OUTSIDE_RANGE)), field.min, field.max)));
    note->hide();
    container->addWidget(note, row, 2);
    connect(spinbox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] {
        touched = true;
        update_note();
        emit changed();
    });
}

IntegerOption::~IntegerOption()
{
    delete note;
}

void IntegerOption::reload(const std::map<uint16_t, uint32_t> &settings)
{
    auto it = settings.find(qsid);
    set_readable(it != settings.end());
    loaded = it != settings.end() ? it->second : 0;
    touched = false;
    const QSignalBlocker block(spinbox);
    // The keyboard's own value is shown as it is, also outside the schema's
    // range: the input widens to hold it, and a note says so.
    const int64_t v = readable() ? int64_t(loaded) : field.min;
    spinbox->setRange(to_int(std::min(field.min, v)), to_int(std::max(field.max, v)));
    spinbox->setValue(to_int(v));
    update_note();
}

uint32_t IntegerOption::value() const
{
    // Untouched, the value is the keyboard's, even one the input cannot show.
    return touched ? static_cast<uint32_t>(spinbox->value()) : loaded;
}

bool IntegerOption::outside_range() const
{
    const int64_t v = value();
    return readable() && (v < field.min || v > field.max);
}

void IntegerOption::update_note()
{
    if (note)
        note->setVisible(outside_range());
}

void QmkSettings::initialize(const ApplicationContext &appctx)
{
    const QString path = appctx.get_resource(QString::fromLatin1(QMK_SETTINGS_FILE));
    set_settings_schema(
        std::make_shared<const SettingsSchema>(SettingsSchema::load_file(path.toStdString())));
}

bool QmkSettings::is_qsid_supported(uint32_t qsid)
{
    return settings_schema()->is_qsid_supported(qsid);
}

QmkSettings::QmkSettings()
{
    tabs_widget = new QTabWidget();
    box()->addWidget(tabs_widget);

    btn_save = new QPushButton(nolt::tr(CONTEXT, "Save"));
    btn_undo = new QPushButton(nolt::tr(CONTEXT, "Undo"));
    btn_reset = new QPushButton(nolt::tr(CONTEXT, "Reset"));
    connect(btn_save, &QPushButton::clicked, this, &QmkSettings::save_settings);
    connect(btn_undo, &QPushButton::clicked, this, &QmkSettings::reload_settings);
    connect(btn_reset, &QPushButton::clicked, this, &QmkSettings::reset_settings);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btn_save);
    buttons->addWidget(btn_undo);
    buttons->addWidget(btn_reset);
    box()->addLayout(buttons);
}

QmkSettings::~QmkSettings()
{
    // The options first: their widgets live on the pages.
    options.clear();
}

Keyboard *QmkSettings::keyboard() const
{
    auto *kb = dynamic_cast<NoltKeyboard *>(device.get());
    return kb ? kb->keyboard.get() : nullptr;
}

bool QmkSettings::valid()
{
    const Keyboard *kb = keyboard();
    return kb && kb->nolt_protocol >= NOLT_PROTOCOL_QMK_SETTINGS && !kb->supported_settings.empty();
}

void QmkSettings::rebuild(std::shared_ptr<NoltDevice> d)
{
    BasicEditor::rebuild(std::move(d));
    if (valid())
        reload_settings();
}

void QmkSettings::rebuild_pages()
{
    options.clear();
    for (Page &p : pages)
        delete p.widget;
    pages.clear();
    tabs_widget->clear();

    const Keyboard *kb = keyboard();
    const auto schema = settings_schema();
    for (const SettingsTab &tab : schema->tabs) {
        bool any = false;
        for (const SettingField &f : tab.fields)
            any = any || kb->supported_settings.count(f.qsid);
        if (!any)
            continue;

        Page page;
        page.widget = new QWidget();
        page.title = nolt::tr(CONTEXT, QString::fromStdString(tab.name));
        auto *grid = new QGridLayout();
        auto *centred = new QHBoxLayout();
        centred->addStretch();
        centred->addLayout(grid);
        centred->addStretch();
        auto *box = new QVBoxLayout(page.widget);
        box->addLayout(centred);
        box->addStretch();
        for (const SettingField &f : tab.fields) {
            if (!kb->supported_settings.count(f.qsid))
                continue;
            std::unique_ptr<GenericOption> option;
            if (f.type == "boolean")
                option = std::make_unique<BooleanOption>(f, grid);
            else if (f.type == "integer")
                option = std::make_unique<IntegerOption>(f, grid);
            else
                throw std::runtime_error(format("unsupported field type: {}", f.type));
            connect(option.get(), &GenericOption::changed, this, &QmkSettings::on_change);
            page.options.push_back(option.get());
            options.push_back(std::move(option));
        }
        tabs_widget->addTab(page.widget, page.title);
        pages.push_back(std::move(page));
    }
}

std::map<uint16_t, uint32_t> QmkSettings::prepare_settings() const
{
    std::map<uint16_t, uint32_t> out;
    for (const auto &option : options)
        if (option->readable())
            out[option->qsid] |= option->value();
    return out;
}

void QmkSettings::on_change()
{
    const Keyboard *kb = keyboard();
    const auto values = prepare_settings();
    bool any = false;
    for (size_t i = 0; kb && i < pages.size(); ++i) {
        bool modified = false;
        for (const GenericOption *option : pages[i].options) {
            auto v = values.find(option->qsid);
            if (v == values.end())
                continue; // not read, not saved
            auto stored = kb->image().settings.find(option->qsid);
            modified = modified || stored == kb->image().settings.end() || stored->second != v->second;
        }
        any = any || modified;
        tabs_widget->setTabText(static_cast<int>(i),
                                modified ? pages[i].title + QStringLiteral("*") : pages[i].title);
    }
    btn_save->setEnabled(any);
    btn_undo->setEnabled(any);
    emit unsaved_changed();
}

bool QmkSettings::has_unsaved_edits() const
{
    return btn_save->isEnabled();
}

void QmkSettings::show_edits(const std::vector<Edit> &edits)
{
    for (const Edit &e : edits)
        if (std::holds_alternative<SettingsEdit>(e) || std::holds_alternative<SettingsResetEdit>(e)) {
            show_settings();
            return;
        }
}

void QmkSettings::save_settings()
{
    Keyboard *kb = keyboard();
    if (!kb)
        return;
    // One edit for the whole page, sent in the page's order.
    const auto values = prepare_settings();
    kb->apply(SettingsEdit{{values.begin(), values.end()}});
    on_change();
}

void QmkSettings::reload_settings()
{
    Keyboard *kb = keyboard();
    if (!kb)
        return;
    kb->reload_settings();
    show_settings();
}

void QmkSettings::show_settings()
{
    Keyboard *kb = keyboard();
    if (!kb)
        return;
    rebuild_pages();
    for (const auto &option : options)
        option->reload(kb->image().settings);
    on_change();
}

void QmkSettings::reset_settings()
{
    const std::weak_ptr<Keyboard> asked_about = current_keyboard();
    if (asked_about.expired() || !ask(nolt::tr(CONTEXT, "Reset all settings to default values?")))
        return;
    // The question ran an event loop, in which the keyboard may have gone or
    // been replaced: only the keyboard it was asked about is reset.
    const std::shared_ptr<Keyboard> kb = current_keyboard();
    if (!kb || kb != asked_about.lock())
        return;
    snapshots::keep_before_change(*kb);
    kb->qmk_settings_reset(); // reads the defaults back
    show_settings();
}

} // namespace nolt
