#include "gui/editor/rgb_configurator.h"

#include "core/protocol/dummy_keyboard.h"
#include "core/protocol/lighting.h"
#include "gui/i18n.h"
#include "gui/prompts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace nolt
{
namespace
{

constexpr const char *CONTEXT = "RGBConfigurator";

QSlider *byte_slider()
{
    auto *s = new QSlider(Qt::Horizontal);
    s->setMinimum(0);
    s->setMaximum(255);
    return s;
}

ClickableLabel *swatch()
{
    auto *l = new ClickableLabel();
    l->setText(QStringLiteral(" "));
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// Fractions 0 to 1 of a 0-255 value.
double fraction(int v)
{
    return std::clamp(v, 0, 255) / 255.0;
}

// The hue, saturation and value of a chosen colour as 0-255 integers; grey
// colours have no hue and count as hue 0.
std::tuple<int, int, int> hsv255(const QColor &c)
{
    const double h = c.hsvHueF() < 0 ? 0.0 : c.hsvHueF();
    return {static_cast<int>(255 * h), static_cast<int>(255 * c.hsvSaturationF()),
            static_cast<int>(255 * c.valueF())};
}

} // namespace

QString swatch_style(const QColor &color)
{
    return QStringLiteral("QWidget { background-color: %1}").arg(color.name());
}

void set_swatch(ClickableLabel *label, const QColor &color)
{
    label->setProperty("color", color);
    label->setStyleSheet(swatch_style(color));
}

QColor swatch_color(const ClickableLabel *label)
{
    return label->property("color").value<QColor>();
}

BasicHandler::BasicHandler(QGridLayout *grid) : container(grid) {}

Keyboard *BasicHandler::keyboard() const
{
    return shared_keyboard().get();
}

std::shared_ptr<Keyboard> BasicHandler::shared_keyboard() const
{
    auto *kb = dynamic_cast<NoltKeyboard *>(device.get());
    return kb ? kb->keyboard : nullptr;
}

void BasicHandler::set_device(std::shared_ptr<NoltDevice> d)
{
    device = std::move(d);
    if (valid())
        show();
    else
        hide();
}

void BasicHandler::show()
{
    for (QWidget *w : widgets)
        w->show();
}

void BasicHandler::hide()
{
    for (QWidget *w : widgets)
        w->hide();
}

void BasicHandler::block_signals()
{
    for (QWidget *w : widgets)
        w->blockSignals(true);
}

void BasicHandler::unblock_signals()
{
    for (QWidget *w : widgets)
        w->blockSignals(false);
}

QmkBacklightHandler::QmkBacklightHandler(QGridLayout *grid) : BasicHandler(grid)
{
    const int row = container->rowCount();
    lbl_backlight_brightness = new QLabel(nolt::tr(CONTEXT, "Backlight Brightness"));
    backlight_brightness = byte_slider();
    lbl_backlight_breathing = new QLabel(nolt::tr(CONTEXT, "Backlight Breathing"));
    backlight_breathing = new QCheckBox();
    container->addWidget(lbl_backlight_brightness, row, 0);
    container->addWidget(backlight_brightness, row, 1);
    container->addWidget(lbl_backlight_breathing, row + 1, 0);
    container->addWidget(backlight_breathing, row + 1, 1);
    widgets = {lbl_backlight_brightness, backlight_brightness, lbl_backlight_breathing, backlight_breathing};

    connect(backlight_brightness, &QSlider::valueChanged, this, [this](int v) {
        if (Keyboard *kb = keyboard())
            kb->set_qmk_backlight_brightness(v);
    });
    connect(backlight_breathing, &QCheckBox::stateChanged, this, [this](int) {
        if (Keyboard *kb = keyboard())
            kb->set_qmk_backlight_effect(backlight_breathing->isChecked() ? 1 : 0);
    });
}

bool QmkBacklightHandler::valid()
{
    const Keyboard *kb = keyboard();
    return kb && kb->lighting_qmk_backlight;
}

void QmkBacklightHandler::update_from_keyboard()
{
    const Keyboard *kb = keyboard();
    backlight_brightness->setValue(kb->image().backlight_brightness);
    backlight_breathing->setChecked(kb->image().backlight_effect == 1);
}

QmkRgblightHandler::QmkRgblightHandler(QGridLayout *grid) : BasicHandler(grid)
{
    const int row = container->rowCount();
    lbl_underglow_effect = new QLabel(nolt::tr(CONTEXT, "Underglow Effect"));
    underglow_effect = new QComboBox();
    for (const QmkRgblightEffect &e : QMK_RGBLIGHT_EFFECTS)
        underglow_effect->addItem(QString::fromLatin1(e.name));
    lbl_underglow_brightness = new QLabel(nolt::tr(CONTEXT, "Underglow Brightness"));
    underglow_brightness = byte_slider();
    lbl_underglow_color = new QLabel(nolt::tr(CONTEXT, "Underglow Color"));
    underglow_color = swatch();
    container->addWidget(lbl_underglow_effect, row, 0);
    container->addWidget(underglow_effect, row, 1);
    container->addWidget(lbl_underglow_brightness, row + 1, 0);
    container->addWidget(underglow_brightness, row + 1, 1);
    container->addWidget(lbl_underglow_color, row + 2, 0);
    container->addWidget(underglow_color, row + 2, 1);
    widgets = {lbl_underglow_effect, underglow_effect,    lbl_underglow_brightness,
               underglow_brightness, lbl_underglow_color, underglow_color};

    connect(underglow_effect, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &QmkRgblightHandler::on_underglow_effect_changed);
    connect(underglow_brightness, &QSlider::valueChanged, this,
            &QmkRgblightHandler::on_underglow_brightness_changed);
    connect(underglow_color, &ClickableLabel::clicked, this, &QmkRgblightHandler::on_underglow_color);
}

bool QmkRgblightHandler::valid()
{
    const Keyboard *kb = keyboard();
    return kb && kb->lighting_qmk_rgblight;
}

void QmkRgblightHandler::update_from_keyboard()
{
    const Keyboard *kb = keyboard();
    underglow_brightness->setValue(kb->image().underglow_brightness);
    underglow_effect->setCurrentIndex(kb->image().underglow_effect);
    set_swatch(underglow_color, QColor::fromHsvF(fraction(kb->image().underglow_color.first),
                                                 fraction(kb->image().underglow_color.second),
                                                 fraction(kb->image().underglow_brightness)));
}

void QmkRgblightHandler::on_underglow_effect_changed(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= QMK_RGBLIGHT_EFFECTS.size())
        return;
    const bool color = QMK_RGBLIGHT_EFFECTS[static_cast<size_t>(index)].color_picker;
    lbl_underglow_color->setVisible(color);
    underglow_color->setVisible(color);
    if (Keyboard *kb = keyboard())
        kb->set_qmk_rgblight_effect(index);
}

void QmkRgblightHandler::on_underglow_brightness_changed(int value)
{
    if (Keyboard *kb = keyboard())
        kb->set_qmk_rgblight_brightness(value);
    emit update();
}

void QmkRgblightHandler::on_underglow_color()
{
    const std::weak_ptr<Keyboard> picked_for = shared_keyboard();
    const QColor chosen = RGBConfigurator::pick_color(swatch_color(underglow_color));
    // The dialog ran an event loop: the colour goes only to the keyboard it was picked for.
    const std::shared_ptr<Keyboard> kb = shared_keyboard();
    if (!chosen.isValid() || !kb || kb != picked_for.lock())
        return;
    set_swatch(underglow_color, chosen);
    const auto [h, s, v] = hsv255(chosen);
    kb->set_qmk_rgblight_color(h, s, v);
    emit update();
}

NoltRGBHandler::NoltRGBHandler(QGridLayout *grid) : BasicHandler(grid)
{
    const int row = container->rowCount();
    lbl_rgb_effect = new QLabel(nolt::tr(CONTEXT, "RGB Effect"));
    rgb_effect = new QComboBox();
    for (const char *item : {"0", "1", "2", "3"})
        rgb_effect->addItem(QString::fromLatin1(item));
    lbl_rgb_color = new QLabel(nolt::tr(CONTEXT, "RGB Color"));
    rgb_color = swatch();
    lbl_rgb_brightness = new QLabel(nolt::tr(CONTEXT, "RGB Brightness"));
    rgb_brightness = byte_slider();
    lbl_rgb_speed = new QLabel(nolt::tr(CONTEXT, "RGB Speed"));
    rgb_speed = byte_slider();
    container->addWidget(lbl_rgb_effect, row, 0);
    container->addWidget(rgb_effect, row, 1);
    container->addWidget(lbl_rgb_color, row + 1, 0);
    container->addWidget(rgb_color, row + 1, 1);
    container->addWidget(lbl_rgb_brightness, row + 2, 0);
    container->addWidget(rgb_brightness, row + 2, 1);
    container->addWidget(lbl_rgb_speed, row + 3, 0);
    container->addWidget(rgb_speed, row + 3, 1);
    widgets = {lbl_rgb_effect,     rgb_effect,     lbl_rgb_color, rgb_color,
               lbl_rgb_brightness, rgb_brightness, lbl_rgb_speed, rgb_speed};

    connect(rgb_effect, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &NoltRGBHandler::on_rgb_effect_changed);
    connect(rgb_brightness, &QSlider::valueChanged, this, [this](int v) {
        if (Keyboard *kb = keyboard())
            kb->set_noltrgb_brightness(v);
    });
    connect(rgb_speed, &QSlider::valueChanged, this, [this](int v) {
        if (Keyboard *kb = keyboard())
            kb->set_noltrgb_speed(v);
    });
    connect(rgb_color, &ClickableLabel::clicked, this, &NoltRGBHandler::on_rgb_color);
}

bool NoltRGBHandler::valid()
{
    const Keyboard *kb = keyboard();
    return kb && kb->lighting_noltrgb;
}

void NoltRGBHandler::update_from_keyboard()
{
    const Keyboard *kb = keyboard();
    effects.clear();
    rgb_effect->clear();
    for (const NoltRGBEffect &e : NOLTRGB_EFFECTS) {
        if (!kb->rgb_supported_effects.count(e.idx))
            continue;
        effects.push_back(e.idx);
        rgb_effect->addItem(QString::fromLatin1(e.name));
    }
    // A mode the selector does not offer leaves the first entry shown.
    for (size_t i = 0; i < effects.size(); ++i)
        if (effects[i] == kb->image().rgb_mode)
            rgb_effect->setCurrentIndex(static_cast<int>(i));
    rgb_brightness->setMaximum(std::max(kb->rgb_maximum_brightness, 0));
    rgb_brightness->setValue(std::get<2>(kb->image().rgb_hsv));
    rgb_speed->setValue(kb->image().rgb_speed);
    set_swatch(rgb_color, QColor::fromHsvF(fraction(std::get<0>(kb->image().rgb_hsv)),
                                           fraction(std::get<1>(kb->image().rgb_hsv)), 1.0));
}

void NoltRGBHandler::on_rgb_effect_changed(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= effects.size())
        return;
    if (Keyboard *kb = keyboard())
        kb->set_noltrgb_mode(effects[static_cast<size_t>(index)]);
}

void NoltRGBHandler::on_rgb_color()
{
    const std::weak_ptr<Keyboard> picked_for = shared_keyboard();
    const QColor chosen = RGBConfigurator::pick_color(swatch_color(rgb_color));
    // The dialog ran an event loop: the colour goes only to the keyboard it was picked for.
    const std::shared_ptr<Keyboard> kb = shared_keyboard();
    if (!chosen.isValid() || !kb || kb != picked_for.lock())
        return;
    set_swatch(rgb_color, chosen);
    // The brightness stays as it is: the colour's own value is not used.
    const auto hsv = hsv255(chosen);
    kb->set_noltrgb_color(std::get<0>(hsv), std::get<1>(hsv), std::get<2>(kb->image().rgb_hsv));
    emit update();
}

QColor RGBConfigurator::pick_color(const QColor &initial)
{
    if (prompts().pick_color)
        return prompts().pick_color(initial);
    return QColorDialog::getColor(initial);
}

RGBConfigurator::RGBConfigurator()
{
    container = new QGridLayout();
    backlight = new QmkBacklightHandler(container);
    rgblight = new QmkRgblightHandler(container);
    noltrgb = new NoltRGBHandler(container);
    handlers = {backlight, rgblight, noltrgb};
    for (BasicHandler *h : handlers) {
        h->setParent(this);
        connect(h, &BasicHandler::update, this, &RGBConfigurator::update_from_keyboard);
        for (QWidget *w : h->widgets)
            if (auto *slider = qobject_cast<QSlider *>(w)) {
                connect(slider, &QSlider::sliderPressed, this, [this] {
                    drag_.reset();
                    if (const auto kb = current_keyboard()) {
                        auto drag = std::make_unique<Drag>();
                        drag->keyboard = kb;
                        drag->step = std::make_unique<Keyboard::Step>(*kb, StepText{});
                        drag_ = std::move(drag);
                    }
                });
                connect(slider, &QSlider::sliderReleased, this, [this] { drag_.reset(); });
            }
    }

    auto *centred = new QHBoxLayout();
    centred->addStretch();
    centred->addLayout(container);
    centred->addStretch();
    box()->addStretch();
    box()->addLayout(centred);
    box()->addStretch();

    btn_save = new QPushButton(nolt::tr(CONTEXT, "Save"));
    connect(btn_save, &QPushButton::clicked, this, &RGBConfigurator::on_save);
    auto *bottom = new QHBoxLayout();
    bottom->addStretch();
    bottom->addWidget(btn_save);
    box()->addLayout(bottom);
}

bool RGBConfigurator::valid()
{
    auto *kb = dynamic_cast<NoltKeyboard *>(device.get());
    return kb && kb->keyboard &&
           (kb->keyboard->lighting_qmk_rgblight || kb->keyboard->lighting_qmk_backlight ||
            kb->keyboard->lighting_noltrgb);
}

void RGBConfigurator::rebuild(std::shared_ptr<NoltDevice> d)
{
    BasicEditor::rebuild(d);
    drag_.reset();
    for (BasicHandler *h : handlers)
        h->set_device(d);
    if (valid())
        update_from_keyboard();
}

void RGBConfigurator::update_from_keyboard()
{
    if (!valid())
        return;
    static_cast<NoltKeyboard *>(device.get())->keyboard->reload_rgb();
    show_values();
}

void RGBConfigurator::show_edits(const std::vector<Edit> &edits)
{
    for (const Edit &e : edits)
        if (std::holds_alternative<LightingEdit>(e)) {
            show_values();
            return;
        }
}

void RGBConfigurator::show_values()
{
    if (!valid())
        return;
    for (BasicHandler *h : handlers)
        h->block_signals();
    for (BasicHandler *h : handlers)
        if (h->valid())
            h->update_from_keyboard();
    for (BasicHandler *h : handlers)
        h->unblock_signals();
}

void RGBConfigurator::on_save()
{
    if (!valid())
        return;
    auto &kb = *static_cast<NoltKeyboard *>(device.get())->keyboard;
    if (dynamic_cast<DummyKeyboard *>(&kb)) {
        // Nothing behind the virtual keyboard to save to: say so instead of failing.
        const QString text =
            nolt::tr(CONTEXT, "Nothing was sent: the virtual keyboard has no device to save the "
                              "lighting to. The changes last until another device is selected.");
        if (prompts().notice) {
            prompts().notice(text);
        } else {
            auto *box = new QMessageBox(QMessageBox::Information, QString(), text, QMessageBox::Ok);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setModal(false);
            box->show();
        }
        return;
    }
    kb.save_rgb();
}

} // namespace nolt
