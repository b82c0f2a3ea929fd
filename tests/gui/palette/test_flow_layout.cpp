// The wrapping layout and the square buttons the palette is built from.
#include "gui/widgets/flow_layout.h"
#include "gui/widgets/square_button.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <cmath>
#include <memory>

using namespace nolt;

TEST(FlowLayout, WrapsTheFourthButtonInTwoHundredPixels)
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 0);
    // Total horizontal space 6: the layout's spacing plus the style's spacing between push buttons.
    const int style_space =
        host.style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
    layout->setSpacing(6 - style_space);
    ASSERT_EQ(layout->spacing() + style_space, 6);
    const int vertical =
        layout->spacing() +
        host.style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);

    std::vector<QPushButton *> buttons;
    for (int i = 0; i < 4; ++i) {
        auto *button = new QPushButton(&host);
        button->setFixedSize(50, 30);
        layout->addWidget(button);
        buttons.push_back(button);
    }
    layout->setGeometry(QRect(0, 0, 200, 100));
    EXPECT_EQ(buttons[0]->geometry(), QRect(0, 0, 50, 30));
    EXPECT_EQ(buttons[1]->geometry(), QRect(56, 0, 50, 30));
    EXPECT_EQ(buttons[2]->geometry(), QRect(112, 0, 50, 30));
    EXPECT_EQ(buttons[3]->geometry(), QRect(0, 30 + vertical, 50, 30));
    EXPECT_EQ(layout->heightForWidth(200), 30 + vertical + 30);
    // Wide enough for all four (the last needs no trailing space), they stay on one line.
    EXPECT_EQ(layout->heightForWidth(219), 30);
    EXPECT_EQ(layout->heightForWidth(218), 30 + vertical + 30);
}

TEST(FlowLayout, AnItemWiderThanTheAreaStaysOnItsLine)
{
    QWidget host;
    auto *layout = new FlowLayout(&host, 3, 0);
    auto *wide = new QPushButton(&host);
    wide->setFixedSize(300, 20);
    layout->addWidget(wide);
    EXPECT_EQ(layout->heightForWidth(100), 20);
    // The size hint is the largest item's minimum plus the margin on both sides.
    EXPECT_EQ(layout->sizeHint(), QSize(306, 26));
    EXPECT_FALSE(layout->expandingDirections() & Qt::Horizontal);
    EXPECT_TRUE(layout->hasHeightForWidth());
}

TEST(FlowLayout, MarginOnlyWithAParent)
{
    FlowLayout orphan(nullptr, 7, 2);
    EXPECT_EQ(orphan.contentsMargins(), QMargins(0, 0, 0, 0));
    EXPECT_EQ(orphan.spacing(), 2);
    QWidget host;
    auto *owned = new FlowLayout(&host, 7, 2);
    EXPECT_EQ(owned->contentsMargins(), QMargins(7, 7, 7, 7));
}

TEST(SquareButton, IsASquareOfItsRelativeSize)
{
    SquareButton button("X");
    EXPECT_EQ(button.text(), "X");
    const int font_height = button.fontMetrics().height();
    for (double ratio : {1.2, 3.0, 0.5}) {
        if (ratio != 1.2)
            button.setRelSize(ratio);
        const int side = static_cast<int>(std::nearbyint(font_height * ratio));
        EXPECT_EQ(button.sizeHint(), QSize(side, side)) << ratio;
    }
}

// The rectangle of the pixels drawn in the label colour (pure red here).
QRect label_pixels(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 160 && c.green() < 90 && c.blue() < 90)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// Labels too long or too tall for a palette button are drawn smaller, every
// line inside the button; a label that fits keeps the button's font.
TEST(SquareButton, LabelShrinksToFitInsideTheButton)
{
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    const char *labels[] = {"Clear\nEEPROM",
                            "LCAG_T\n(kc)",
                            "RCAG_T\n(kc)",
                            "Print\nScreen",
                            "\u9f20\u6807\n\u6eda\u8f6e\n\u4e0a",
                            "\u4e0a\u4e00\n\u66f2\u76ee\nmacOS",
                            "RGBM\n\u9971\u548c\u5ea6+",
                            "Swap\n&&\nEsc",
                            "A"};
    for (const char *text : labels) {
        const QString label = QString::fromUtf8(text);
        SCOPED_TRACE(label.toStdString());
        SquareButton button(label);
        button.setStyle(fusion.get());
        QPalette palette = button.palette();
        palette.setColor(QPalette::Button, QColor(40, 40, 40));
        palette.setColor(QPalette::ButtonText, QColor(255, 0, 0));
        button.setPalette(palette);
        button.setRelSize(3);
        button.resize(button.sizeHint());
        const QRect box = label_pixels(button.grab().toImage());
        ASSERT_FALSE(box.isEmpty());
        // Inside the frame: no label pixel on the two outermost rows and columns.
        EXPECT_GE(box.left(), 2);
        EXPECT_GE(box.top(), 2);
        EXPECT_LE(box.right(), button.width() - 3);
        EXPECT_LE(box.bottom(), button.height() - 3);
        const int lines = label.count('\n') + 1;
        const QFontMetrics normal(button.font());
        if (label == "A")
            EXPECT_EQ(button.label_font(), button.font());
        else
            // Every line is drawn: the label is as tall as its lines, not cut to fewer.
            EXPECT_GT(box.height(), (lines - 1) * QFontMetrics(button.label_font()).height());
        EXPECT_LE(QFontMetrics(button.label_font()).height(), normal.height());
    }
}
