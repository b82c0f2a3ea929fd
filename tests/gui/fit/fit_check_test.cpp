// The fit check itself: each kind of text it measures, cut and whole, and the
// widgets it is told elide on purpose.
#include "gui/fit/text_fit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace nolt::test;

namespace
{

TEST(TextFitCheck, FindsEachKindOfCutTextAndPassesWholeOnes)
{
    const QString words = QStringLiteral("Save every change to the keyboard 保存所有更改");
    const struct {
        const char *name;
        std::function<QWidget *(QWidget *parent, int width)> make;
        int height;
    } kinds[] = {
        {"label", [&](QWidget *p, int) { return new QLabel(words, p); }, 30},
        {"word-wrapped label",
         [&](QWidget *p, int) {
             auto *l = new QLabel(words + QLatin1Char(' ') + words, p);
             l->setWordWrap(true);
             return l;
         },
         30},
        {"rich text label",
         [&](QWidget *p, int) { return new QLabel(QStringLiteral("<b>%1</b>").arg(words), p); }, 30},
        {"push button", [&](QWidget *p, int) { return new QPushButton(words, p); }, 30},
        {"check box", [&](QWidget *p, int) { return new QCheckBox(words, p); }, 30},
        {"group box", [&](QWidget *p, int) { return new QGroupBox(words, p); }, 60},
        {"tab title",
         [&](QWidget *p, int) {
             auto *tabs = new QTabWidget(p);
             tabs->setElideMode(Qt::ElideRight);
             tabs->setUsesScrollButtons(false);
             tabs->addTab(new QWidget(), words);
             tabs->addTab(new QWidget(), words);
             return tabs;
         },
         80},
    };
    for (const auto &kind : kinds) {
        // Room for two copies of the text (a word-wrapped label wraps once), and a fifth of it.
        for (const bool roomy : {true, false}) {
            SCOPED_TRACE(std::string(kind.name) + (roomy ? " with room" : " cut"));
            QWidget root;
            const int text_width = root.fontMetrics().horizontalAdvance(words);
            const int width = roomy ? 2 * text_width + 100 : text_width / 5;
            QWidget *w = kind.make(&root, width);
            w->setGeometry(0, 0, width, roomy ? kind.height : kind.height / 2 + 4);
            root.resize(2 * text_width + 200, 200);
            root.show();
            QApplication::processEvents();
            FitCheck fit;
            fit.check(&root, QStringLiteral("fixture"));
            if (roomy) {
                EXPECT_TRUE(fit.clips.isEmpty()) << fit.clips.join('\n').toStdString();
            } else {
                ASSERT_FALSE(fit.clips.isEmpty());
                // The message names the screen, the widget and its text, and the sizes.
                EXPECT_TRUE(fit.clips[0].startsWith(QStringLiteral("fixture: ")))
                    << fit.clips[0].toStdString();
                EXPECT_TRUE(fit.clips[0].contains(QString::fromLatin1(w->metaObject()->className())) ||
                            fit.clips[0].contains(QStringLiteral("QTabBar")))
                    << fit.clips[0].toStdString();
                EXPECT_TRUE(fit.clips[0].contains(words)) << fit.clips[0].toStdString();
                EXPECT_TRUE(fit.clips[0].contains(QStringLiteral(" needs "))) << fit.clips[0].toStdString();

                // Listed as eliding on purpose, it is let through.
                w->setObjectName(QStringLiteral("elides"));
                for (QWidget *child : w->findChildren<QWidget *>())
                    child->setObjectName(QStringLiteral("elides"));
                FitCheck told;
                told.eliding = {QStringLiteral("elides")};
                told.check(&root, QStringLiteral("fixture"));
                EXPECT_TRUE(told.clips.isEmpty()) << told.clips.join('\n').toStdString();
            }
        }
    }
}

TEST(TextFitCheck, WindowLargerThanTheScreenIsReported)
{
    QWidget window;
    auto *inside = new QLabel(QStringLiteral("x"), &window);
    inside->setMinimumSize(1400, 100);
    window.resize(1400, 300);
    window.show();
    QApplication::processEvents();
    FitCheck fit;
    fit.check_window_fits(&window, QStringLiteral("wide"));
    ASSERT_EQ(fit.clips.size(), 1);
    EXPECT_TRUE(fit.clips[0].contains(QStringLiteral("QLabel \"\" 1400"))) << fit.clips[0].toStdString();

    window.resize(1000, 300);
    inside->setMinimumSize(10, 10);
    FitCheck again;
    again.check_window_fits(&window, QStringLiteral("narrow"));
    EXPECT_TRUE(again.clips.isEmpty()) << again.clips.join('\n').toStdString();
}

} // namespace
