#include "gui/widgets/keyboard_widget.h"

#include "core/protocol/keyboard_comm.h"

#include "gui/themes.h"
#include "gui/util.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QToolTip>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

namespace nolt
{

namespace
{

// Pixel positions round to the nearest whole number, halves to the even neighbour.
double rnd(double v)
{
    return std::nearbyint(v);
}
int irnd(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

QRect round_rect(double x, double y, double w, double h)
{
    return QRect(irnd(x), irnd(y), irnd(w), irnd(h));
}

QPolygonF closed(const QPolygonF &p)
{
    QPolygonF c = p;
    if (!c.isEmpty() && c.first() != c.last())
        c << c.first();
    return c;
}

// Where a pair (option index, option number) has no keys.
constexpr double NO_KEYS = 1000000.0;

} // namespace

namespace drawn
{

KeyWidget::KeyWidget(const kle::Key &d, double scale_, double sx, double sy)
    : desc(d), has2(d.width2 != d.width || d.height2 != d.height || d.x2 != 0 || d.y2 != 0),
      rotation_angle(d.rotation_angle)
{
    update_position(scale_, sx, sy);
}

void KeyWidget::update_position(double scale_, double sx, double sy)
{
    if (scale == scale_ && shift_x == sx && shift_y == sy)
        return;
    compute(scale_, sx, sy);
}

QRectF KeyWidget::rounded_rect(double rx, double ry, double rw, double rh) const
{
    return QRectF(rnd(rx), rnd(ry), rnd(rw), rnd(rh));
}

QRectF KeyWidget::foreground_rect(double rx, double ry, double rw, double rh) const
{
    return QRectF(rnd(rx + size * SHADOW_SIDE_PADDING), rnd(ry + size * SHADOW_TOP_PADDING),
                  rnd(rw - 2 * size * SHADOW_SIDE_PADDING),
                  rnd(rh - size * (SHADOW_BOTTOM_PADDING + SHADOW_TOP_PADDING)));
}

void KeyWidget::compute(double scale_, double sx, double sy)
{
    scale = scale_;
    shift_x = sx;
    shift_y = sy;
    size = scale * (KEY_SIZE_RATIO + KEY_SPACING_RATIO);
    const double spacing = scale * KEY_SPACING_RATIO;

    rotation_x = size * desc.rotation_x;
    rotation_y = size * desc.rotation_y;

    x = size * desc.x;
    y = size * desc.y;
    w = size * desc.width - spacing;
    h = size * desc.height - spacing;
    rect = round_rect(x, y, w, h);
    text_rect = round_rect(x, y + size * SHADOW_TOP_PADDING, w,
                           h - size * (SHADOW_BOTTOM_PADDING + SHADOW_TOP_PADDING));

    x2 = x + size * desc.x2;
    y2 = y + size * desc.y2;
    w2 = size * desc.width2 - spacing;
    h2 = size * desc.height2 - spacing;
    rect2 = round_rect(x2, y2, w2, h2);

    bbox = calculate_bbox(rect);
    bbox2 = calculate_bbox(rect2);
    polygon = has2 ? closed(bbox).united(closed(bbox2)) : closed(bbox);

    corner = size * KEY_ROUNDNESS;

    background_draw_path = calculate_background_draw_path();
    foreground_draw_path = calculate_foreground_draw_path();
    extra_draw_path = calculate_extra_draw_path();

    nonmask_rect =
        round_rect(x, y + size * KEYBOARD_WIDGET_NONMASK_PADDING, w, h * (1 - KEYBOARD_WIDGET_MASK_HEIGHT));
    mask_rect = round_rect(x + size * SHADOW_SIDE_PADDING, y + h * (1 - KEYBOARD_WIDGET_MASK_HEIGHT),
                           w - 2 * size * SHADOW_SIDE_PADDING,
                           h * KEYBOARD_WIDGET_MASK_HEIGHT - size * SHADOW_BOTTOM_PADDING);
    mask_bbox = calculate_bbox(mask_rect);
    mask_polygon = closed(mask_bbox);
}

QRectF KeyWidget::outline_bounds(double scale_) const
{
    // Computed afresh rather than from the shifted polygon, so the same scale
    // always gives exactly the same bounds and layouts are stable.
    const double s = scale_ * (KEY_SIZE_RATIO + KEY_SPACING_RATIO);
    const double spacing = scale_ * KEY_SPACING_RATIO;
    const double fx = s * desc.x, fy = s * desc.y;
    const QRect r1 = round_rect(fx, fy, s * desc.width - spacing, s * desc.height - spacing);
    const QRect r2 =
        round_rect(fx + s * desc.x2, fy + s * desc.y2, s * desc.width2 - spacing, s * desc.height2 - spacing);
    QTransform t;
    t.translate(s * desc.rotation_x, s * desc.rotation_y);
    t.rotate(rotation_angle);
    t.translate(-s * desc.rotation_x, -s * desc.rotation_y);
    const QRectF b1 = t.map(QPolygonF(QRectF(r1.topLeft(), r1.bottomRight()))).boundingRect();
    return has2 ? b1.united(t.map(QPolygonF(QRectF(r2.topLeft(), r2.bottomRight()))).boundingRect()) : b1;
}

QPolygonF KeyWidget::calculate_bbox(const QRect &ir) const
{
    // Corners as an integer rectangle has them: right and bottom are inclusive.
    QTransform t;
    t.translate(shift_x, shift_y);
    t.translate(rotation_x, rotation_y);
    t.rotate(rotation_angle);
    t.translate(-rotation_x, -rotation_y);
    QPolygonF corners;
    corners << QPointF(ir.topLeft()) << QPointF(ir.bottomLeft()) << QPointF(ir.bottomRight())
            << QPointF(ir.topRight());
    return t.map(corners);
}

QPainterPath KeyWidget::calculate_background_draw_path() const
{
    QPainterPath path;
    path.addRoundedRect(rounded_rect(x, y, w, h), corner, corner);
    if (has2) {
        QPainterPath second;
        second.addRoundedRect(rounded_rect(x2, y2, w2, h2), corner, corner);
        path = path.united(second);
    }
    return path;
}

QPainterPath KeyWidget::calculate_foreground_draw_path() const
{
    QPainterPath path;
    path.addRoundedRect(foreground_rect(x, y, w, h), corner, corner);
    if (has2) {
        QPainterPath second;
        second.addRoundedRect(foreground_rect(x2, y2, w2, h2), corner, corner);
        path = path.united(second);
    }
    return path;
}

QPainterPath KeyWidget::calculate_extra_draw_path() const
{
    return QPainterPath();
}

EncoderWidget::EncoderWidget(const kle::Key &d, double scale_, double sx, double sy)
    : KeyWidget(d, scale_, sx, sy)
{
    // The base constructor could only reach the key's own paths: compute the round ones now.
    compute(scale_, sx, sy);
}

QPainterPath EncoderWidget::calculate_background_draw_path() const
{
    QPainterPath path;
    path.addEllipse(rounded_rect(x, y, w, h));
    return path;
}

QPainterPath EncoderWidget::calculate_foreground_draw_path() const
{
    QPainterPath path;
    path.addEllipse(foreground_rect(x, y, w, h));
    return path;
}

QPainterPath EncoderWidget::calculate_extra_draw_path() const
{
    // An arrowhead on the left edge at half height: pointing down for direction
    // 0, up for direction 1.
    const double p = h;
    const double px = x, py = y + p / 2, d = p / 10;
    const double dir = desc.encoder_dir.value_or(0) == 1 ? -1 : 1;
    QPainterPath path;
    path.moveTo(rnd(px), rnd(py));
    path.lineTo(rnd(px + d), rnd(py - dir * d));
    path.lineTo(rnd(px), rnd(py + dir * d));
    path.lineTo(rnd(px - d), rnd(py - dir * d));
    path.lineTo(rnd(px), rnd(py));
    return path;
}

} // namespace drawn

int KeyboardChoices::get_choice(int index) const
{
    if (!keyboard_ || index < 0 || keyboard_->image().layout_options < 0)
        return 0;
    const std::vector<int> numbers =
        keyboard_->layout_option_set().unpack(static_cast<uint64_t>(keyboard_->image().layout_options));
    return static_cast<size_t>(index) < numbers.size() ? numbers[static_cast<size_t>(index)] : 0;
}

KeyboardWidget::KeyboardWidget(LayoutChoiceSource *layout_editor_, QWidget *parent)
    : QWidget(parent), layout_editor(layout_editor_)
{
    setMouseTracking(true);
}

KeyboardWidget::~KeyboardWidget() = default;

void KeyboardWidget::set_keys(const std::vector<kle::Key> &keys, const std::vector<kle::Key> &encoders)
{
    active_key = nullptr;
    active_mask = false;
    widgets.clear();
    common_widgets.clear();
    widgets_for_layout.clear();
    all_keys.clear();

    const double unit = fontMetrics().height();
    auto add = [&](std::unique_ptr<drawn::KeyWidget> w) {
        if (w->desc.layout_index == -1)
            common_widgets.push_back(w.get());
        else
            widgets_for_layout.push_back(w.get());
        all_keys.push_back(std::move(w));
    };
    for (const auto &k : keys)
        add(std::make_unique<drawn::KeyWidget>(k, unit));
    for (const auto &k : encoders)
        add(std::make_unique<drawn::EncoderWidget>(k, unit));
    update_layout();
}

void KeyboardWidget::update_layout()
{
    // Placement works on each key's outline as it lies before any shift, so a
    // key is recomputed only when its final shift (or the font) differs from
    // the last layout.
    const double unit = fontMetrics().height();
    std::map<const drawn::KeyWidget *, QRectF> bounds;
    for (auto *w : common_widgets)
        bounds[w] = w->outline_bounds(unit);
    for (auto *w : widgets_for_layout)
        bounds[w] = w->outline_bounds(unit);

    // Top-left corner of every layout-option variant.
    std::map<std::pair<int, int>, QPointF> corner_of;
    for (auto *w : widgets_for_layout) {
        const QRectF &r = bounds[w];
        const auto key = std::make_pair(w->desc.layout_index, w->desc.layout_option);
        auto it = corner_of.find(key);
        if (it == corner_of.end())
            corner_of.emplace(key, r.topLeft());
        else
            it->second = QPointF(std::min(it->second.x(), r.left()), std::min(it->second.y(), r.top()));
    }

    // Each chosen variant is drawn where variant 0 of its option lies. A choice
    // that names no variant with keys (or that cannot be read) falls back to 0.
    std::map<int, int> choice_of;
    auto chosen = [&](int index) {
        auto it = choice_of.find(index);
        if (it != choice_of.end())
            return it->second;
        int c = 0;
        if (layout_editor) {
            try {
                c = layout_editor->get_choice(index);
            } catch (const std::exception &) {
                c = 0;
            }
        }
        if (!corner_of.count({index, c}))
            c = 0;
        choice_of[index] = c;
        return c;
    };

    struct Placed {
        drawn::KeyWidget *key;
        QPointF shift;
    };
    std::vector<Placed> placed;
    for (auto *w : common_widgets)
        placed.push_back({w, QPointF()});
    for (auto *w : widgets_for_layout) {
        const int index = w->desc.layout_index;
        if (w->desc.layout_option != chosen(index))
            continue;
        const QPointF mine = corner_of.at({index, w->desc.layout_option});
        auto base = corner_of.find({index, 0});
        // Without keys of variant 0 there is no place to move to: keep the variant where it is.
        const QPointF origin = base == corner_of.end() ? mine : base->second;
        placed.push_back({w, origin - mine});
    }

    // Move the drawn keys to the top-left corner, decals not counting.
    double left = NO_KEYS, top = NO_KEYS;
    for (const auto &p : placed) {
        if (p.key->desc.decal)
            continue;
        const QRectF r = bounds[p.key].translated(p.shift);
        left = std::min(left, r.left());
        top = std::min(top, r.top());
    }
    widgets.clear();
    for (const auto &p : placed) {
        if (p.key->desc.decal)
            continue;
        p.key->update_position(unit, p.shift.x() - left + padding, p.shift.y() - top + padding);
        widgets.push_back(p.key);
    }
    std::stable_sort(widgets.begin(), widgets.end(),
                     [](const drawn::KeyWidget *a, const drawn::KeyWidget *b) {
                         return a->y != b->y ? a->y < b->y : a->x < b->x;
                     });

    double right = 0, bottom = 0;
    for (auto *w : widgets) {
        const QRectF r = w->polygon.boundingRect();
        right = std::max(right, r.right());
        bottom = std::max(bottom, r.bottom());
    }
    width_ = irnd(right * scale + 2 * padding);
    height_ = irnd(bottom * scale + 2 * padding);

    update();
    updateGeometry();
}

void KeyboardWidget::set_scale(double s)
{
    scale = std::isfinite(s) ? std::max(s, KEYBOARD_WIDGET_MIN_SCALE) : 1.0;
}

void KeyboardWidget::fit_to_screen()
{
    // What a window needs beside the drawing: its frame, the tab pages' and
    // the editors' margins.
    constexpr int WINDOW_AROUND = 100;
    update_layout();
    const QRect screen = available_screen(this);
    if (screen.isEmpty())
        return;
    const int room = screen.width() - WINDOW_AROUND;
    while (width_ > room && scale > 0.3 + 1e-9) {
        set_scale(std::round((scale - 0.1) * 10) / 10);
        update_layout();
    }
}

std::pair<drawn::KeyWidget *, bool> KeyboardWidget::hit_test(const QPoint &pos) const
{
    const QPointF p(pos / scale);
    for (auto *w : widgets) {
        if (w->masked && w->mask_polygon.containsPoint(p, Qt::OddEvenFill))
            return {w, true};
        if (w->polygon.containsPoint(p, Qt::OddEvenFill))
            return {w, false};
    }
    return {nullptr, false};
}

void KeyboardWidget::select_next()
{
    auto it = std::find(widgets.begin(), widgets.end(), active_key);
    if (active_key == nullptr || it == widgets.end())
        return;
    ++it;
    active_key = it == widgets.end() ? widgets.front() : *it;
    active_mask = false;
    update();
    emit clicked();
}

void KeyboardWidget::deselect()
{
    if (active_key == nullptr)
        return;
    active_key = nullptr;
    active_mask = false;
    emit deselected();
    update();
}

QFont KeyboardWidget::fit_font(QFont font, const QString &text, const QRectF &rect)
{
    if (text.isEmpty())
        return font;
    if (font.pixelSize() <= 0)
        font.setPixelSize(std::max(8, font.pointSize() + 2));
    const QStringList lines = text.split('\n');
    while (font.pixelSize() > 4) {
        const QFontMetricsF fm(font);
        double widest = 0;
        for (const auto &line : lines)
            widest = std::max(widest, fm.horizontalAdvance(line));
        if (widest <= rect.width() && lines.size() * fm.height() <= rect.height())
            break;
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

const QFont &drawn::FittedFont::fit(const QFont &start, const QString &t, const QRect &r)
{
    if (!valid || t != text || r != rect || !(start == from)) {
        from = start;
        text = t;
        rect = r;
        font = KeyboardWidget::fit_font(start, t, r);
        valid = true;
    }
    return font;
}

QSize KeyboardWidget::minimumSizeHint() const
{
    return QSize(width_, height_);
}

QSize KeyboardWidget::sizeHint() const
{
    return minimumSizeHint();
}

void KeyboardWidget::paintEvent(QPaintEvent *)
{
    QPainter qp(this);
    qp.setRenderHint(QPainter::Antialiasing);

    const QPalette pal = QApplication::palette();

    QPen regular_pen = qp.pen();
    regular_pen.setColor(pal.color(QPalette::ButtonText));
    qp.setPen(regular_pen);

    QPen selection_pen = regular_pen;
    selection_pen.setColor(pal.color(QPalette::Highlight));
    selection_pen.setWidthF(1.5);

    const QBrush arrow_brush(pal.color(QPalette::ButtonText));

    const QBrush background(pal.color(QPalette::Button));
    const QBrush background_pressed(pal.color(QPalette::Highlight));
    const QBrush background_on(pal.color(QPalette::Highlight).darker(150));
    const QBrush foreground(pal.color(QPalette::Button).lighter(120));
    const QBrush foreground_pressed(pal.color(QPalette::Highlight).lighter(120));
    const QBrush foreground_on(pal.color(QPalette::Highlight).darker(120));
    const QBrush mask(pal.color(QPalette::Button).lighter(Theme::mask_light_factor()));

    QFont mask_font = qp.font();
    if (mask_font.pointSizeF() > 0)
        mask_font.setPointSize(std::max(1, irnd(mask_font.pointSizeF() * 0.8)));
    else if (mask_font.pixelSize() > 0)
        mask_font.setPixelSize(std::max(1, irnd(mask_font.pixelSize() * 0.8)));

    auto text_pen = [&](const std::optional<QColor> &c) {
        QPen pen = regular_pen;
        if (c)
            pen.setColor(*c);
        return pen;
    };

    for (auto *key : widgets) {
        qp.save();
        qp.scale(scale, scale);
        qp.translate(key->shift_x, key->shift_y);
        qp.translate(key->rotation_x, key->rotation_y);
        qp.rotate(key->rotation_angle);
        qp.translate(-key->rotation_x, -key->rotation_y);

        const bool selected = key == active_key;

        qp.setPen(selected && !active_mask ? selection_pen : QPen(Qt::NoPen));
        qp.setBrush(key->pressed ? background_pressed : key->on ? background_on : background);
        qp.drawPath(key->background_draw_path);

        qp.setPen(Qt::NoPen);
        qp.setBrush(key->pressed ? foreground_pressed : key->on ? foreground_on : foreground);
        qp.drawPath(key->foreground_draw_path);

        if (!key->masked) {
            qp.setPen(text_pen(key->color));
            qp.setFont(key->fitted_text.fit(qp.font(), key->text, key->text_rect));
            qp.drawText(key->text_rect, Qt::AlignCenter, key->text);
        } else {
            qp.setFont(mask_font);
            qp.setPen(text_pen(key->color));
            qp.setFont(key->fitted_text.fit(qp.font(), key->text, key->nonmask_rect));
            qp.drawText(key->nonmask_rect, Qt::AlignCenter, key->text);

            qp.setPen(selected && active_mask ? selection_pen : QPen(Qt::NoPen));
            qp.setBrush(mask);
            qp.drawRoundedRect(key->mask_rect, key->corner, key->corner);

            qp.setPen(text_pen(key->mask_color));
            qp.setFont(key->fitted_mask.fit(qp.font(), key->mask_text, key->mask_rect));
            qp.drawText(key->mask_rect, Qt::AlignCenter, key->mask_text);
        }

        qp.setPen(regular_pen);
        qp.setBrush(arrow_brush);
        qp.drawPath(key->extra_draw_path);

        qp.restore();
    }
}

void KeyboardWidget::mousePressEvent(QMouseEvent *ev)
{
    ev->accept();
    if (!enabled)
        return;
    const auto [key, inner] = hit_test(ev->pos());
    active_key = key;
    active_mask = inner;
    if (key)
        emit clicked();
    else
        emit deselected();
    update();
}

void KeyboardWidget::resizeEvent(QResizeEvent *ev)
{
    if (isEnabled())
        update_layout();
    QWidget::resizeEvent(ev);
}

bool KeyboardWidget::event(QEvent *ev)
{
    switch (ev->type()) {
    case QEvent::ToolTip: {
        auto *he = static_cast<QHelpEvent *>(ev);
        const auto hit = hit_test(he->pos());
        if (hit.first)
            QToolTip::showText(he->globalPos(), hit.first->tooltip, this);
        else
            QToolTip::hideText();
        break;
    }
    case QEvent::LayoutRequest:
        update_layout();
        break;
    case QEvent::MouseButtonDblClick:
        if (active_key)
            emit anykey();
        break;
    default:
        break;
    }
    const bool handled = QWidget::event(ev);
    if (ev->type() == QEvent::ToolTip) {
        // The key's tooltip answers the request; a parent's must not replace it.
        ev->accept();
        return true;
    }
    return handled;
}

} // namespace nolt
