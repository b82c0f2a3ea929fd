#include "gui/widgets/keyboard_widget.h"

#include "layout_keys.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace nolt;
using nolt::drawn::EncoderWidget;
using nolt::drawn::KeyWidget;

namespace
{

kle::Key make_key(double x, double y, double w = 1, double h = 1)
{
    kle::Key k;
    k.x = x;
    k.y = y;
    k.width = k.width2 = w;
    k.height = k.height2 = h;
    return k;
}

// A unit scale of 10 pixels gives 34-pixel key units with 2-pixel gaps.
constexpr double UNIT = 10;

struct GeometryCase {
    const char *name;
    kle::Key key;
    QRect rect;
    QRect rect2;
    QRectF outline; // bounding rectangle of the outline polygon
    std::vector<QPointF> inside;
    std::vector<QPointF> outside;
};

kle::Key iso_enter()
{
    kle::Key k = make_key(0.25, 0, 1.25, 2);
    k.x2 = -0.25;
    k.width2 = 1.5;
    k.height2 = 1;
    return k;
}

kle::Key rotated_about_corner()
{
    kle::Key k = make_key(1, 0);
    k.rotation_x = 1;
    k.rotation_angle = 90;
    return k;
}

class DrawnKeyGeometry : public ::testing::TestWithParam<GeometryCase>
{
};

TEST_P(DrawnKeyGeometry, RectanglesOutlineAndHits)
{
    const auto &c = GetParam();
    KeyWidget key(c.key, UNIT);
    EXPECT_EQ(key.rect, c.rect);
    EXPECT_EQ(key.rect2, c.rect2);
    EXPECT_EQ(key.polygon.boundingRect(), c.outline);
    for (const auto &p : c.inside)
        EXPECT_TRUE(key.polygon.containsPoint(p, Qt::OddEvenFill)) << p.x() << "," << p.y();
    for (const auto &p : c.outside)
        EXPECT_FALSE(key.polygon.containsPoint(p, Qt::OddEvenFill)) << p.x() << "," << p.y();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DrawnKeyGeometry,
    ::testing::Values(GeometryCase{"plain",
                                   make_key(1, 2),
                                   QRect(34, 68, 32, 32),
                                   QRect(34, 68, 32, 32),
                                   QRectF(34, 68, 31, 31),
                                   {{40, 80}},
                                   {{70, 80}, {30, 80}}},
                      // 8.5 rounds to 8 and 25.5 to 26: halves go to the even neighbour.
                      GeometryCase{"half_pixels",
                                   make_key(0.25, 0.75),
                                   QRect(8, 26, 32, 32),
                                   QRect(8, 26, 32, 32),
                                   QRectF(8, 26, 31, 31),
                                   {{9, 27}},
                                   {{7, 27}}},
                      // Both rectangles of an ISO enter are hit; the notch at the bottom left is not.
                      GeometryCase{"iso_enter",
                                   iso_enter(),
                                   QRect(8, 0, 40, 66),
                                   QRect(0, 0, 49, 32),
                                   QRectF(0, 0, 48, 65),
                                   {{2, 10}, {10, 50}, {45, 60}},
                                   {{2, 50}}},
                      // Turned clockwise about its top-left corner, the key lies left of where it stood.
                      GeometryCase{"rotated_90",
                                   rotated_about_corner(),
                                   QRect(34, 0, 32, 32),
                                   QRect(34, 0, 32, 32),
                                   QRectF(3, 0, 31, 31),
                                   {{20, 10}},
                                   {{50, 10}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DrawnKey, InnerFieldSplitsTheFace)
{
    KeyWidget key(make_key(1, 2), UNIT);
    EXPECT_EQ(key.text_rect, QRect(34, 70, 32, 25));
    EXPECT_EQ(key.nonmask_rect, QRect(34, 69, 32, 11));
    EXPECT_EQ(key.mask_rect, QRect(37, 79, 25, 16));
    EXPECT_EQ(key.mask_polygon.boundingRect(), QRectF(37, 79, 24, 15));
}

TEST(DrawnKey, ShiftMovesOutlineButNotPaths)
{
    KeyWidget key(make_key(0, 0), UNIT);
    const QPainterPath unshifted = key.background_draw_path;
    key.update_position(UNIT, 100, 50);
    EXPECT_EQ(key.polygon.boundingRect(), QRectF(100, 50, 31, 31));
    EXPECT_EQ(key.mask_polygon.boundingRect().topLeft(), QPointF(103, 61));
    // The painter applies the shift, so the paths stay where the layout puts the key.
    EXPECT_EQ(key.background_draw_path, unshifted);
}

struct EncoderCase {
    int direction;
    QPointF tip_side; // inside the arrowhead, towards its tip
    QPointF far_side; // the other side of the arrow's anchor
};

class EncoderArrow : public ::testing::TestWithParam<EncoderCase>
{
};

TEST_P(EncoderArrow, RoundCapWithArrowOnTheLeftEdge)
{
    kle::Key k = make_key(0, 0);
    k.encoder_idx = 0;
    k.encoder_dir = GetParam().direction;
    const EncoderWidget enc(k, UNIT);
    // Round from its construction on: a corner of the square is not part of the cap.
    EXPECT_FALSE(enc.background_draw_path.contains(QPointF(1.5, 1.5)));
    EXPECT_TRUE(enc.background_draw_path.contains(QPointF(16, 16)));
    EXPECT_FALSE(enc.foreground_draw_path.contains(QPointF(4.5, 3)));
    // The outline stays the square.
    EXPECT_EQ(enc.polygon.boundingRect(), QRectF(0, 0, 31, 31));
    // Arrow anchored at (0, 16) with arms of 3.2 pixels.
    EXPECT_TRUE(enc.extra_draw_path.contains(GetParam().tip_side));
    EXPECT_FALSE(enc.extra_draw_path.contains(GetParam().far_side));
}

INSTANTIATE_TEST_SUITE_P(Directions, EncoderArrow,
                         ::testing::Values(EncoderCase{0, {0, 17.5}, {0, 14.5}},
                                           EncoderCase{1, {0, 14.5}, {0, 17.5}}));

// ---------------------------------------------------------------------------

// Layout choices handed to the widget; an unknown option index fails as a
// lookup in a missing entry would.
struct Choices : LayoutChoiceSource {
    std::map<int, int> values;
    int get_choice(int index) const override { return values.at(index); }
};

struct Signals {
    int clicked = 0, deselected = 0, anykey = 0;
    explicit Signals(KeyboardWidget &w)
    {
        QObject::connect(&w, &KeyboardWidget::clicked, [this] { ++clicked; });
        QObject::connect(&w, &KeyboardWidget::deselected, [this] { ++deselected; });
        QObject::connect(&w, &KeyboardWidget::anykey, [this] { ++anykey; });
    }
};

void send_mouse(QWidget &w, QEvent::Type type, QPointF pos)
{
    QMouseEvent ev(type, pos, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &ev);
}

void press(QWidget &w, QPointF pos)
{
    send_mouse(w, QEvent::MouseButtonPress, pos);
}

QPointF centre(const QPolygonF &p)
{
    return p.boundingRect().center();
}

// Matrix position of a drawn key, from its legend.
std::string name_of(const KeyWidget *k)
{
    return k ? k->desc.label(0) : std::string("none");
}

std::vector<std::string> names(const KeyboardWidget &w)
{
    std::vector<std::string> out;
    for (auto *k : w.widgets)
        out.push_back(name_of(k));
    return out;
}

class KeyboardWidgetTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        saved_palette = QApplication::palette();
        QPalette pal = saved_palette;
        pal.setColor(QPalette::Window, QColor("#000080"));
        pal.setColor(QPalette::Button, QColor("#404040"));
        pal.setColor(QPalette::ButtonText, QColor("#ffffff"));
        pal.setColor(QPalette::Highlight, QColor("#ff0000"));
        QApplication::setPalette(pal);
    }
    void TearDown() override { QApplication::setPalette(saved_palette); }

    // Size of one key unit in the widget's drawing.
    static double unit_size(const KeyboardWidget &w)
    {
        return w.fontMetrics().height() * (KEY_SIZE_RATIO + KEY_SPACING_RATIO);
    }

    static QImage paint(KeyboardWidget &w)
    {
        w.resize(w.minimumSizeHint());
        return w.grab().toImage();
    }

    QPalette saved_palette;
};

TEST_F(KeyboardWidgetTest, EmptyLayoutIsPaddingOnlyAndSelectsNothing)
{
    KeyboardWidget w;
    Signals s(w);
    w.set_keys({}, {});
    EXPECT_EQ(w.minimumSizeHint(), QSize(10, 10));
    press(w, {5, 5});
    EXPECT_EQ(w.active_key, nullptr);
    EXPECT_EQ(s.clicked, 0);
    EXPECT_EQ(s.deselected, 1);
    EXPECT_FALSE(paint(w).isNull());
}

TEST_F(KeyboardWidgetTest, LeftmostKeyStartsAtThePaddingAndDecalsAreNotDrawn)
{
    kle::Key decal = make_key(0, 0);
    decal.decal = true;
    const auto rows = Json::parse(R"([[{"x": 2}, "0,0", "0,1"], [{"x": 2}, "1,0"]])");
    auto keys = test::layout_from_rows(rows).keys;
    keys.insert(keys.begin(), decal);

    KeyboardWidget w;
    w.set_keys(keys, {});
    ASSERT_EQ(names(w), (std::vector<std::string>{"0,0", "0,1", "1,0"}));
    const double s = unit_size(w);
    EXPECT_EQ(w.widgets[0]->polygon.boundingRect().topLeft(), QPointF(5, 5));
    // Size: the farthest outline edge plus padding on both sides.
    const QRectF last = w.widgets[1]->polygon.boundingRect();
    EXPECT_EQ(w.minimumSizeHint().width(), qRound(last.right() + 10));
    EXPECT_NEAR(last.left() - w.widgets[0]->polygon.boundingRect().left(), s, 1);
    // Where the decal lies, nothing answers.
    press(w, {2, 2});
    EXPECT_EQ(w.active_key, nullptr);
}

TEST_F(KeyboardWidgetTest, KeysAreSortedByRowThenColumnAndSelectNextWraps)
{
    // Given out of order; the encoder shares the first key's place and follows it.
    const auto rows = Json::parse(R"([[{"y": 2}, "2,0"], [{"y": -3, "x": 1}, "0,1"], [{"y": -1}, "0,0"]])");
    const auto keys = test::layout_from_rows(rows).keys;
    kle::Key enc = make_key(0, 0);
    enc.labels = std::vector<std::optional<std::string>>(12);
    enc.labels[0] = "enc";
    enc.encoder_idx = 0;
    enc.encoder_dir = 0;

    KeyboardWidget w;
    Signals s(w);
    w.set_keys(keys, {enc});
    ASSERT_EQ(names(w), (std::vector<std::string>{"0,0", "enc", "0,1", "2,0"}));

    w.select_next(); // nothing selected: nothing happens
    EXPECT_EQ(s.clicked, 0);

    press(w, centre(w.widgets[2]->polygon));
    ASSERT_EQ(name_of(w.active_key), "0,1");
    w.select_next();
    EXPECT_EQ(name_of(w.active_key), "2,0");
    w.select_next();
    EXPECT_EQ(name_of(w.active_key), "0,0");
    EXPECT_FALSE(w.active_mask);
    EXPECT_EQ(s.clicked, 3);

    w.deselect();
    w.deselect();
    EXPECT_EQ(w.active_key, nullptr);
    EXPECT_EQ(s.deselected, 1);
}

TEST_F(KeyboardWidgetTest, RotatedKeyIsHitAndPaintedWhereItIsDrawn)
{
    KeyboardWidget w;
    kle::Key plain = make_key(2, 0);
    plain.labels = std::vector<std::optional<std::string>>(12);
    plain.labels[0] = "plain";
    w.set_keys({rotated_about_corner(), plain}, {});

    const QRectF turned = w.widgets[0]->polygon.boundingRect();
    EXPECT_EQ(turned.topLeft(), QPointF(5, 5));
    const QPointF on_turned = turned.center();
    // Where the key would stand unrotated, one unit further right, nothing is drawn.
    const QPointF where_unrotated = on_turned + QPointF(unit_size(w), 0);
    ASSERT_LT(where_unrotated.x(), w.widgets[1]->polygon.boundingRect().left());

    EXPECT_EQ(w.hit_test(on_turned.toPoint()).first, w.widgets[0]);
    EXPECT_EQ(w.hit_test(where_unrotated.toPoint()).first, nullptr);

    const QImage img = paint(w);
    const QColor window("#000080");
    EXPECT_NE(img.pixelColor(on_turned.toPoint()), window);
    EXPECT_EQ(img.pixelColor(where_unrotated.toPoint()), window);
}

TEST_F(KeyboardWidgetTest, InnerFieldAndWholeKeyAreSelectedAndOutlinedApart)
{
    KeyboardWidget w;
    Signals s(w);
    w.set_keys({make_key(0, 0, 1.5, 1)}, {});
    KeyWidget *key = w.widgets[0];
    key->masked = true;
    key->setText("LSft");
    key->setMaskText("A");

    press(w, centre(key->mask_polygon));
    EXPECT_EQ(w.active_key, key);
    EXPECT_TRUE(w.active_mask);

    // The highlight (red) outlines the inner field only, not the rim.
    const int mid_y = key->rect.center().y() + qRound(key->shift_y);
    const QPoint rim_edge(key->rect.left() + qRound(key->shift_x), mid_y);
    const QPoint mask_edge(key->mask_rect.left() + qRound(key->shift_x),
                           key->mask_rect.center().y() + qRound(key->shift_y));
    QImage img = paint(w);
    EXPECT_GT(img.pixelColor(mask_edge).red(), 150);
    EXPECT_LT(img.pixelColor(rim_edge).red(), 100);

    press(w, centre(key->polygon) - QPointF(0, key->h * 0.4));
    EXPECT_EQ(w.active_key, key);
    EXPECT_FALSE(w.active_mask);
    img = paint(w);
    EXPECT_GT(img.pixelColor(rim_edge).red(), 150);
    EXPECT_LT(img.pixelColor(mask_edge).red(), 120);
    EXPECT_EQ(s.clicked, 2);
}

TEST_F(KeyboardWidgetTest, OverlappingKeysHitTheFirstAndDrawTheLastOnTop)
{
    KeyboardWidget w;
    w.set_keys({make_key(0, 0, 2, 1), make_key(1, 0, 2, 1)}, {});
    w.widgets[1]->setPressed(true); // drawn in the highlight colour
    const QRectF second = w.widgets[1]->polygon.boundingRect();
    const QPoint overlap = QPointF(second.left() + 10, second.center().y()).toPoint();
    ASSERT_TRUE(w.widgets[0]->polygon.containsPoint(overlap, Qt::OddEvenFill));

    EXPECT_EQ(w.hit_test(overlap).first, w.widgets[0]);
    EXPECT_EQ(paint(w).pixelColor(overlap).red(), QColor("#ff0000").lighter(120).red());
}

struct StateCase {
    const char *name;
    bool on, pressed;
    QColor face;
};

class KeyStates : public KeyboardWidgetTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(KeyStates, TopFaceColourFollowsTheState)
{
    KeyboardWidget w;
    w.set_keys({make_key(0, 0)}, {});
    w.widgets[0]->setOn(GetParam().on);
    w.widgets[0]->setPressed(GetParam().pressed);
    const QPoint middle = centre(w.widgets[0]->polygon).toPoint();
    EXPECT_EQ(paint(w).pixelColor(middle).name(), GetParam().face.name());
}

INSTANTIATE_TEST_SUITE_P(States, KeyStates,
                         ::testing::Values(StateCase{"idle", false, false, QColor("#404040").lighter(120)},
                                           StateCase{"on", true, false, QColor("#ff0000").darker(120)},
                                           StateCase{"pressed", false, true, QColor("#ff0000").lighter(120)},
                                           StateCase{"pressed_wins_over_on", true, true,
                                                     QColor("#ff0000").lighter(120)}),
                         [](const auto &info) { return std::string(info.param.name); });

struct OptionCase {
    const char *name;
    std::map<int, int> choices;
    std::vector<std::string> drawn;
    bool moved; // the variant-1 keys stand where variant 0 stood
};

class LayoutOptions : public KeyboardWidgetTest, public ::testing::WithParamInterface<OptionCase>
{
};

// Option 0: a 2-unit key (variant 0) or two 1-unit keys two rows lower
// (variant 1). Option 1 has keys for variant 1 only.
const char *OPTION_ROWS = R"([
  ["0,0", {"w": 2}, "0,1\n\n\n0,0", {"x": 1}, "2,0\n\n\n1,1"],
  [{"y": 1, "x": 1}, "1,1\n\n\n0,1", "1,2\n\n\n0,1"]
])";

TEST_P(LayoutOptions, ChosenVariantIsDrawnInPlaceOfVariantZero)
{
    const auto &c = GetParam();
    Choices choices;
    choices.values = c.choices;
    KeyboardWidget w(&choices);
    w.set_keys(test::layout_from_rows(Json::parse(OPTION_ROWS)).keys, {});
    EXPECT_EQ(names(w), c.drawn);

    const double s = unit_size(w);
    const QPointF variant0_place(5 + s, 5);
    auto find = [&](const std::string &n) -> KeyWidget * {
        for (auto *k : w.widgets)
            if (name_of(k) == n)
                return k;
        return nullptr;
    };
    if (c.moved) {
        ASSERT_NE(find("1,1"), nullptr);
        const QPointF at = find("1,1")->polygon.boundingRect().topLeft();
        EXPECT_NEAR(at.x(), variant0_place.x(), 1);
        EXPECT_NEAR(at.y(), variant0_place.y(), 1);
        // The second half of the old 2-unit key is now the other variant-1 key.
        EXPECT_EQ(name_of(w.hit_test((variant0_place + QPointF(1.5 * s, s / 2)).toPoint()).first), "1,2");
    } else {
        EXPECT_EQ(name_of(w.hit_test((variant0_place + QPointF(1.5 * s, s / 2)).toPoint()).first), "0,1");
    }
    // Keys of variants not chosen cannot be hit where the layout puts them.
    EXPECT_EQ(w.hit_test((QPointF(5 + 1.5 * s, 5 + 2.5 * s)).toPoint()).first, nullptr);
    // A variant with nothing to stand in for is drawn where the layout puts it.
    if (auto *alone = find("2,0")) {
        EXPECT_NEAR(alone->polygon.boundingRect().left(), 5 + 4 * s, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, LayoutOptions,
    ::testing::Values(OptionCase{"variant_0", {{0, 0}, {1, 0}}, {"0,0", "0,1"}, false},
                      OptionCase{"variant_1", {{0, 1}, {1, 1}}, {"0,0", "2,0", "1,1", "1,2"}, true},
                      OptionCase{"choice_names_no_variant", {{0, 3}, {1, 0}}, {"0,0", "0,1"}, false},
                      OptionCase{"negative_choice", {{0, -1}, {1, 1}}, {"0,0", "0,1", "2,0"}, false},
                      OptionCase{"option_without_entry", {}, {"0,0", "0,1"}, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KeyboardWidgetTest, SwitchingTheChoiceRedrawsInPlace)
{
    Choices choices;
    choices.values = {{0, 0}, {1, 0}};
    KeyboardWidget w(&choices);
    w.set_keys(test::layout_from_rows(Json::parse(OPTION_ROWS)).keys, {});
    const QSize before = w.minimumSizeHint();
    const QPointF place = w.widgets[1]->polygon.boundingRect().topLeft();
    choices.values[0] = 1;
    w.update_layout();
    EXPECT_EQ(name_of(w.widgets[1]), "1,1");
    EXPECT_EQ(w.widgets[1]->polygon.boundingRect().topLeft(), place);
    EXPECT_EQ(w.minimumSizeHint(), before);
}

TEST_F(KeyboardWidgetTest, DoubleClickOnAKeyAsksForAnyKeycode)
{
    KeyboardWidget w;
    Signals s(w);
    w.set_keys({make_key(0, 0)}, {});
    const QPointF on_key = centre(w.widgets[0]->polygon);

    // A double click on empty space follows a press that selected nothing.
    press(w, {200, 200});
    send_mouse(w, QEvent::MouseButtonDblClick, {200, 200});
    EXPECT_EQ(s.anykey, 0);

    press(w, on_key);
    send_mouse(w, QEvent::MouseButtonDblClick, on_key);
    EXPECT_EQ(s.anykey, 1);
    EXPECT_EQ(s.clicked, 2); // the double click selects again
    EXPECT_EQ(w.active_key, w.widgets[0]);
}

TEST_F(KeyboardWidgetTest, DisabledWidgetSelectsNothingButShowsTooltips)
{
    KeyboardWidget w;
    Signals s(w);
    w.set_keys({make_key(0, 0)}, {});
    w.widgets[0]->setToolTip("Shift");
    w.set_enabled(false);
    const QPointF on_key = centre(w.widgets[0]->polygon);

    press(w, on_key);
    EXPECT_EQ(w.active_key, nullptr);
    EXPECT_EQ(s.clicked + s.deselected, 0);

    w.resize(w.minimumSizeHint());
    w.show();
    QHelpEvent help(QEvent::ToolTip, on_key.toPoint(), w.mapToGlobal(on_key.toPoint()));
    QApplication::sendEvent(&w, &help);
    EXPECT_EQ(QToolTip::text(), "Shift");
    w.hide();
}

struct ZoomCase {
    double zoom;
    double effective;
};

class Zoom : public KeyboardWidgetTest, public ::testing::WithParamInterface<ZoomCase>
{
};

TEST_P(Zoom, SizeAndHitsFollowTheZoom)
{
    KeyboardWidget w;
    w.set_keys({make_key(0, 0), make_key(1, 0)}, {});
    w.set_scale(GetParam().zoom);
    w.update_layout();
    const double z = GetParam().effective;
    EXPECT_DOUBLE_EQ(w.get_scale(), z);

    const QRectF second = w.widgets[1]->polygon.boundingRect();
    EXPECT_EQ(w.minimumSizeHint().width(), static_cast<int>(std::nearbyint(second.right() * z + 10)));
    // The middle of the second key, as the zoomed drawing shows it.
    EXPECT_EQ(w.hit_test((second.center() * z).toPoint()).first, w.widgets[1]);
    EXPECT_FALSE(paint(w).isNull());
}

INSTANTIATE_TEST_SUITE_P(Zooms, Zoom,
                         ::testing::Values(ZoomCase{1, 1}, ZoomCase{2, 2}, ZoomCase{0.5, 0.5},
                                           ZoomCase{0, KEYBOARD_WIDGET_MIN_SCALE},
                                           ZoomCase{-0.3, KEYBOARD_WIDGET_MIN_SCALE}));

TEST_F(KeyboardWidgetTest, SetKeysDropsTheSelectionSilently)
{
    KeyboardWidget w;
    Signals s(w);
    w.set_keys({make_key(0, 0)}, {});
    press(w, centre(w.widgets[0]->polygon));
    w.set_keys({make_key(0, 0)}, {});
    EXPECT_EQ(w.active_key, nullptr);
    EXPECT_EQ(s.deselected, 0);
}

// ---------------------------------------------------------------------------

QFont pixel_font(int px)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    return f;
}

double advance(int px, const QString &text)
{
    return QFontMetricsF(pixel_font(px)).horizontalAdvance(text);
}

TEST(FontFitting, EmptyTextKeepsTheFont)
{
    QFont f = QApplication::font();
    f.setPointSize(9);
    const QFont fitted = KeyboardWidget::fit_font(f, "", QRectF(0, 0, 1, 1));
    EXPECT_EQ(fitted.pointSize(), 9);
    EXPECT_EQ(fitted.pixelSize(), -1);
}

TEST(FontFitting, PointSizesBecomePixelSizesOfAtLeastEight)
{
    const QRectF roomy(0, 0, 500, 500);
    for (const auto &[points, pixels] : std::vector<std::pair<int, int>>{{9, 11}, {3, 8}, {6, 8}}) {
        QFont f = QApplication::font();
        f.setPointSize(points);
        EXPECT_EQ(KeyboardWidget::fit_font(f, "A", roomy).pixelSize(), pixels) << points;
    }
}

TEST(FontFitting, ShrinksOnePixelAtATimeUntilEveryLineFits)
{
    const QString text = "Hello\nHi";
    // Exactly as wide as the widest line at 7 pixels, and high enough for anything.
    const QRectF rect(0, 0, advance(7, "Hello"), 500);
    ASSERT_GT(advance(8, "Hello"), rect.width());
    EXPECT_EQ(KeyboardWidget::fit_font(pixel_font(14), text, rect).pixelSize(), 7);

    // Height counts every line.
    const double line = QFontMetricsF(pixel_font(10)).height();
    ASSERT_GT(QFontMetricsF(pixel_font(11)).height(), line);
    EXPECT_EQ(KeyboardWidget::fit_font(pixel_font(14), "a\nb\nc", QRectF(0, 0, 500, 3 * line)).pixelSize(),
              10);
}

TEST(FontFitting, StopsAtFourPixels)
{
    const QString text = "WWWWWWWWWW\nWWWWWWWWWW\nWWWWWWWWWW";
    EXPECT_EQ(KeyboardWidget::fit_font(pixel_font(14), text, QRectF(0, 0, 10, 10)).pixelSize(), 4);
    EXPECT_EQ(KeyboardWidget::fit_font(pixel_font(3), text, QRectF(0, 0, 10, 10)).pixelSize(), 3);
}

} // namespace
