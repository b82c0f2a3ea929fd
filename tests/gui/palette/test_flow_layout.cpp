// The wrapping layout and the square buttons the palette is built from.
#include "gui/widgets/flow_layout.h"
#include "gui/widgets/square_button.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStyle>
#include <QWidget>

#include <cmath>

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
