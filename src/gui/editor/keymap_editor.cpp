#include "gui/editor/keymap_editor.h"
#include "gui/config_snapshots.h"

#include "core/format.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/layout_file.h"
#include "gui/any_keycode_dialog.h"
#include "gui/editor/layout_editor.h"
#include "gui/i18n.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"
#include "gui/widgets/clickable_widget.h"
#include "gui/widgets/keyboard_widget.h"
#include "gui/widgets/square_button.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace nolt
{

namespace
{
constexpr char CONTEXT[] = "KeymapEditor";
constexpr double LAYER_BUTTON_SIZE = 1.667;
constexpr double ZOOM_STEP = 0.1;

bool ask_with_box(const QString &text)
{
    QMessageBox box(QMessageBox::Question, QString(), text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(nolt::tr(CONTEXT, "Yes"));
    box.button(QMessageBox::No)->setText(nolt::tr(CONTEXT, "No"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace

KeymapEditor::KeymapEditor(LayoutEditor *layout_editor_, QWidget *parent)
    : BasicEditor(parent), layout_editor(layout_editor_)
{
    keyboard_page = new ClickableWidget();
    auto *page = new QVBoxLayout(keyboard_page);

    auto *bar = new QHBoxLayout();
    bar->addWidget(new QLabel(nolt::tr(CONTEXT, "Layer")));
    layer_row = new QHBoxLayout();
    bar->addLayout(layer_row);
    bar->addStretch();
    zoom_column = new QVBoxLayout();
    bar->addLayout(zoom_column);
    page->addLayout(bar);

    container = new KeyboardWidget(&choices);
    auto *keyboard_row = new QHBoxLayout();
    keyboard_row->addStretch();
    keyboard_row->addWidget(container);
    keyboard_row->addStretch();
    page->addLayout(keyboard_row);

    // Made when the first keyboard is shown: the window appears without it.
    tabbed_keycodes = new TabbedKeycodes(nullptr, true);

    box()->addWidget(keyboard_page);
    box()->addWidget(tabbed_keycodes);

    connect(container, &KeyboardWidget::clicked, this, &KeymapEditor::on_key_clicked);
    connect(container, &KeyboardWidget::deselected, this, &KeymapEditor::on_key_deselected);
    connect(container, &KeyboardWidget::anykey, this, &KeymapEditor::on_any_keycode);
    connect(keyboard_page, &ClickableWidget::clicked, this, [this] {
        container->deselect();
        container->update();
    });
    connect(tabbed_keycodes, &TabbedKeycodes::keycode_changed, this, &KeymapEditor::on_keycode_changed);
    connect(tabbed_keycodes, &TabbedKeycodes::anykey, this, &KeymapEditor::on_any_keycode);
    if (layout_editor)
        connect(layout_editor, &LayoutEditor::changed, this, &KeymapEditor::on_layout_changed);

    container->setEnabled(false);
    KeycodeDisplay::notify_keymap_override(this);
}

KeymapEditor::~KeymapEditor()
{
    KeycodeDisplay::unregister_keymap_override(this);
}

bool KeymapEditor::valid()
{
    // The offline keyboard counts, but only once it has a keyboard image to edit.
    auto *kb = dynamic_cast<NoltKeyboard *>(device.get());
    return kb && kb->keyboard;
}

void KeymapEditor::rebuild(std::shared_ptr<NoltDevice> d)
{
    BasicEditor::rebuild(std::move(d));
    if (valid()) {
        const auto shown = static_cast<NoltKeyboard *>(device.get())->keyboard;
        // The zoom the user chose survives a rebuild of the same keyboard.
        const bool another = shown != keyboard;
        keyboard = shown;
        make_layer_buttons();
        container->set_keys(keyboard->keys, keyboard->encoders);
        choices.set_keyboard(keyboard);
        if (another)
            container->fit_to_screen();
        current_layer = 0;
        tabbed_keycodes->recreate_keycode_buttons();
        if (TabbedKeycodes::tray)
            TabbedKeycodes::tray->recreate_keycode_buttons();
        refresh_layer_display();
    } else {
        // The drawing stays, but nothing may act on a keyboard whose device is gone.
        keyboard = nullptr;
        choices.set_keyboard(nullptr);
        container->deselect();
        current_layer = 0;
    }
    container->setEnabled(valid());
}

void KeymapEditor::make_layer_buttons()
{
    // The buttons of layers both keyboards have, and the zoom pair, stay.
    const size_t layers = static_cast<size_t>(std::max(0, keyboard->layers));
    std::vector<SquareButton *> zoom_buttons;
    if (layer_buttons.size() >= 2) {
        zoom_buttons.assign(layer_buttons.end() - 2, layer_buttons.end());
        layer_buttons.erase(layer_buttons.end() - 2, layer_buttons.end());
    }
    while (layer_buttons.size() > layers) {
        SquareButton *b = layer_buttons.back();
        layer_buttons.pop_back();
        b->hide();
        b->deleteLater();
    }
    for (size_t x = layer_buttons.size(); x < layers; ++x) {
        const int layer = static_cast<int>(x);
        auto *btn = new SquareButton(QString::number(layer));
        btn->setFocusPolicy(Qt::NoFocus);
        btn->setRelSize(LAYER_BUTTON_SIZE);
        btn->setCheckable(true);
        connect(btn, &QPushButton::clicked, this, [this, layer] { switch_layer(layer); });
        layer_row->addWidget(btn);
        layer_buttons.push_back(btn);
    }
    if (zoom_buttons.empty()) {
        for (const auto &[text, delta] : {std::pair{"+", ZOOM_STEP}, std::pair{"-", -ZOOM_STEP}}) {
            auto *btn = new SquareButton(QString::fromLatin1(text));
            btn->setFocusPolicy(Qt::NoFocus);
            const double step = delta;
            connect(btn, &QPushButton::clicked, this, [this, step] { zoom(step); });
            zoom_column->addWidget(btn);
            zoom_buttons.push_back(btn);
        }
    }
    layer_buttons.insert(layer_buttons.end(), zoom_buttons.begin(), zoom_buttons.end());
}

void KeymapEditor::zoom(double delta)
{
    container->set_scale(container->get_scale() + delta);
    refresh_layer_display();
}

void KeymapEditor::switch_layer(int layer)
{
    container->deselect();
    current_layer = layer;
    refresh_layer_display();
}

std::string KeymapEditor::keycode_of(const kle::Key &desc) const
{
    if (desc.encoder_idx && desc.encoder_dir) {
        auto it =
            keyboard->image().encoder_layout.find({current_layer, *desc.encoder_idx, *desc.encoder_dir});
        return it == keyboard->image().encoder_layout.end() ? std::string() : it->second;
    }
    if (desc.row && desc.col) {
        auto it = keyboard->image().layout.find({current_layer, *desc.row, *desc.col});
        return it == keyboard->image().layout.end() ? std::string() : it->second;
    }
    return {};
}

void KeymapEditor::show_edits(const std::vector<Edit> &edits)
{
    for (const Edit &e : edits)
        if (std::holds_alternative<KeyEdit>(e) || std::holds_alternative<EncoderEdit>(e) ||
            std::holds_alternative<LayoutOptionsEdit>(e)) {
            refresh_layer_display();
            return;
        }
}

void KeymapEditor::refresh_layer_display()
{
    if (!keyboard)
        return;
    container->update_layout();
    const int layers = keyboard->layers;
    for (int i = 0; i < layers && static_cast<size_t>(i) < layer_buttons.size(); ++i) {
        layer_buttons[static_cast<size_t>(i)]->setEnabled(i != current_layer);
        layer_buttons[static_cast<size_t>(i)]->setChecked(i == current_layer);
    }
    for (drawn::KeyWidget *w : container->widgets)
        KeycodeDisplay::display_keycode(*w, keycode_of(w->desc));
    container->update();
    container->updateGeometry();
}

void KeymapEditor::on_key_clicked()
{
    refresh_layer_display();
    tabbed_keycodes->set_keycode_filter(container->active_mask ? keycode_filter_masked : nullptr);
}

void KeymapEditor::on_key_deselected()
{
    tabbed_keycodes->set_keycode_filter(nullptr);
}

void KeymapEditor::on_keycode_changed(const QString &keycode)
{
    set_key(keycode.toStdString());
}

void KeymapEditor::set_key(const std::string &chosen)
{
    drawn::KeyWidget *key = container->active_key;
    if (!key)
        return;
    if (keyboard) {
        const kle::Key &desc = key->desc;
        const bool encoder = dynamic_cast<drawn::EncoderWidget *>(key) != nullptr;
        std::string keycode = chosen;
        // Only a position that loading gave a keycode is assignable: an encoder
        // arrow of a direction other than 0 or 1 is drawn but has none.
        bool write = encoder ? (desc.encoder_idx && desc.encoder_dir &&
                                keyboard->image().encoder_layout.count(
                                    {current_layer, *desc.encoder_idx, *desc.encoder_dir}))
                             : (desc.row && desc.col && *desc.row >= 0 && *desc.col >= 0);
        if (write && container->active_mask) {
            // The inner part takes a basic keycode only, wrapped in the key's outer keycode.
            const KeycodePtr outer = Keycode::find_outer_keycode(keycode_of(desc));
            const std::string templ = outer ? outer->qmk_id() : std::string();
            const auto hole = templ.find("(kc)");
            if (!Keycode::is_basic(keycode) || hole == std::string::npos)
                write = false;
            else
                keycode = templ.substr(0, hole) + nolt::format("({})", keycode) + templ.substr(hole + 4);
        }
        if (write) {
            // Held for the write: the unlock it may ask for runs an event loop.
            const std::shared_ptr<Keyboard> kb = keyboard;
            if (encoder)
                Unlocker::apply_edit(
                    *kb, EncoderEdit{current_layer, *desc.encoder_idx, *desc.encoder_dir, keycode});
            else
                Unlocker::apply_edit(*kb, KeyEdit{current_layer, *desc.row, *desc.col, keycode});
            refresh_layer_display();
        }
    }
    container->select_next();
}

void KeymapEditor::on_any_keycode()
{
    drawn::KeyWidget *key = container->active_key;
    if (!key || !keyboard)
        return;
    // The dialog stays open while events run: its keycode goes only to the
    // keyboard it was opened for.
    const std::weak_ptr<Keyboard> opened_for = keyboard;
    AnyKeycodeDialog::open_for_key(keycode_of(key->desc), container->active_mask, keyboard_page,
                                   any_keycode_dialog, [this, opened_for](const QString &keycode) {
                                       if (keyboard && keyboard == opened_for.lock())
                                           on_keycode_changed(keycode);
                                   });
}

void KeymapEditor::on_keymap_override()
{
    refresh_layer_display();
}

void KeymapEditor::on_layout_changed()
{
    if (!keyboard)
        return;
    // Written first: the drawing follows what the keyboard holds.
    if (layout_editor)
        keyboard->set_layout_options(layout_editor->pack());
    refresh_layer_display();
}

std::string KeymapEditor::save_layout() const
{
    if (!keyboard)
        throw std::runtime_error("no keyboard is selected");
    return keyboard->save_layout();
}

std::optional<RestoreReport> KeymapEditor::restore_layout(const std::string &data)
{
    if (!keyboard)
        throw std::runtime_error("no keyboard is selected");
    // Held while asking and writing: the question and an unlock dialog run
    // event loops, in which a device list may replace the device.
    const std::shared_ptr<Keyboard> kb = keyboard;
    // The whole file is checked first, so nobody is asked about a file that
    // would be refused anyway. It is read once.
    const Json doc = parse_layout_file(data);
    const RestoreReport plan = restore_layout_document(*kb, doc, true);
    if (!layout_document_is_for(*kb, doc)) {
        const QString question = nolt::tr(
            CONTEXT, "Saved keymap belongs to a different keyboard, are you sure you want to continue?");
        if (!(prompts().ask ? prompts().ask(question) : ask_with_box(question)))
            return std::nullopt;
        if (keyboard != kb)
            throw std::runtime_error(KEYBOARD_CHANGED);
    }
    // What a locked keyboard would drop is unlocked for before anything is written.
    if (plan.needs_unlock) {
        Unlocker::unlock(*kb);
        if (keyboard != kb)
            throw std::runtime_error(KEYBOARD_CHANGED);
    }
    snapshots::keep_before_change(*kb);
    RestoreReport report;
    try {
        report = restore_layout_document(*kb, doc);
    } catch (...) {
        refresh_layer_display();
        throw;
    }
    refresh_layer_display();
    return report;
}

} // namespace nolt
