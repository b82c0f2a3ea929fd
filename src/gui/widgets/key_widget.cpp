#include "gui/widgets/key_widget.h"

#include "core/format.h"
#include "core/keycodes/keycode.h"
#include "gui/any_keycode_dialog.h"

#include <QMouseEvent>

namespace nolt
{

SingleKeyWidget::SingleKeyWidget(KeycodeFilter filter, QWidget *parent)
    : KeyboardWidget(nullptr, parent), keycode_filter_(filter ? filter : keycode_filter_any)
{
    set_padding(1);
    kle::Key key;
    key.row = 0;
    key.col = 0;
    key.layout_index = -1;
    key.layout_option = -1;
    set_keys({key}, {});
    connect(this, &KeyboardWidget::anykey, this, &SingleKeyWidget::on_anykey);
    // Registering shows the keycode at once.
    KeycodeDisplay::notify_keymap_override(this);
}

SingleKeyWidget::~SingleKeyWidget()
{
    KeycodeDisplay::unregister_keymap_override(this);
    TabbedKeycodes::forget_tray_target(this);
}

void SingleKeyWidget::set_keycode(const std::string &keycode)
{
    if (keycode == keycode_ || !keycode_filter_(keycode))
        return;
    keycode_ = keycode;
    update_display();
    emit changed();
}

void SingleKeyWidget::set_keycode_filter(KeycodeFilter filter)
{
    keycode_filter_ = filter ? filter : keycode_filter_any;
}

void SingleKeyWidget::on_keycode_changed(const QString &chosen)
{
    std::string keycode = chosen.toStdString();
    if (active_mask) {
        // The inner part takes a basic keycode, wrapped in the shown keycode's outer one.
        if (!Keycode::is_basic(keycode))
            return;
        const KeycodePtr outer = Keycode::find_outer_keycode(keycode_);
        if (!outer)
            return;
        std::string wrapped = outer->qmk_id();
        const auto hole = wrapped.find("(kc)");
        if (hole != std::string::npos)
            wrapped.replace(hole, 4, format("({})", keycode));
        keycode = wrapped;
    }
    set_keycode(keycode);
}

void SingleKeyWidget::on_anykey()
{
    if (!active_key)
        return;
    AnyKeycodeDialog::open_for_key(keycode_, active_mask, this, any_keycode_dialog,
                                   [this](const QString &keycode) { on_keycode_changed(keycode); });
}

void SingleKeyWidget::deselect()
{
    KeyboardWidget::deselect();
}

void SingleKeyWidget::update_display()
{
    if (all_keys.empty())
        return;
    KeycodeDisplay::display_keycode(*all_keys.front(), keycode_);
    update();
}

void SingleKeyWidget::on_keymap_override()
{
    update_display();
}

void SingleKeyWidget::mousePressEvent(QMouseEvent *event)
{
    KeyboardWidget::mousePressEvent(event);
    if (active_key)
        TabbedKeycodes::open_tray(this, active_mask ? keycode_filter_masked : keycode_filter_);
    else
        TabbedKeycodes::close_tray();
}

void SingleKeyWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Taken here, so that a surrounding TabWidgetWithKeycodes does not close the tray again.
    event->accept();
}

TabWidgetWithKeycodes::TabWidgetWithKeycodes(QWidget *parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, [] { TabbedKeycodes::close_tray(); });
}

void TabWidgetWithKeycodes::mouseReleaseEvent(QMouseEvent *event)
{
    TabbedKeycodes::close_tray();
    event->accept();
}

} // namespace nolt
