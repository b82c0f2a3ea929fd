// Whether every text a person sees fits the rectangle it is drawn in, measured
// with the font's metrics: labels (plain and rich, word-wrapped or not),
// buttons, tab titles, group box titles and menu entries. With
// NOLT_SCREENSHOT_DIR set, each checked screen is also saved as a picture.
#pragma once

#include "gui/widgets/square_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace nolt::test
{

// The screen the program is checked on, less a title bar.
inline QSize window_room()
{
    return {1280, 800 - 40};
}

// A widget's description for a failure message.
inline QString describe(const QWidget *w, const QString &text)
{
    return QStringLiteral("%1 \"%2\" text \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

inline QString size_text(double w, double h)
{
    return QStringLiteral("%1x%2").arg(std::ceil(w)).arg(std::ceil(h));
}

// The text as drawn: one ampersand for "&&", none for a mnemonic.
inline QString shown_text(const QString &text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

class FitCheck
{
  public:
    // Widgets that shorten their text with an ellipsis on purpose, by objectName.
    std::set<QString> eliding;
    QStringList clips;

    // Every visible text inside `root` (root included).
    void check(QWidget *root, const QString &screen)
    {
        // Painted first, as a person would see it: some pages settle their
        // layout only once drawn.
        root->grab();
        QList<QWidget *> all = root->findChildren<QWidget *>();
        all.prepend(root);
        for (QWidget *w : all) {
            if (!w->isVisible() || eliding.count(w->objectName()))
                continue;
            if (auto *label = qobject_cast<QLabel *>(w))
                check_label(label, screen);
            else if (auto *square = qobject_cast<SquareButton *>(w))
                check_square(square, screen);
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                check_button(button, screen);
            else if (auto *bar = qobject_cast<QTabBar *>(w))
                check_tabs(bar, screen);
            else if (auto *box = qobject_cast<QGroupBox *>(w))
                check_group(box, screen);
            else if (auto *menubar = qobject_cast<QMenuBar *>(w))
                check_menubar(menubar, screen);
        }
        save_picture(root, screen);
    }

    // A menu that is open: each entry's text and shortcut within its row,
    // and the menu within the screen.
    void check_menu(QMenu *menu, const QString &screen)
    {
        const QFontMetrics fm(menu->font());
        for (QAction *a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QRect row = menu->actionGeometry(a);
            const QString shortcut = a->shortcut().toString(QKeySequence::NativeText);
            // The check mark's column, the text, the gap before the shortcut, the shortcut.
            const int needed = fm.horizontalAdvance(shown_text(a->text())) +
                               (shortcut.isEmpty() ? 0 : fm.horizontalAdvance(shortcut) + fm.height()) +
                               menu->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, menu);
            if (needed > row.width())
                clips << QStringLiteral("%1: menu entry %2 needs %3 px, has %4")
                             .arg(screen, describe(menu, a->text()))
                             .arg(needed)
                             .arg(row.width());
        }
        const QRect screen_rect(QPoint(0, 0), QSize(1280, 800));
        if (!screen_rect.contains(QRect(menu->pos(), menu->sizeHint())))
            clips << QStringLiteral("%1: menu %2 at %3,%4 size %5 leaves the screen")
                         .arg(screen, describe(menu, menu->title()))
                         .arg(menu->pos().x())
                         .arg(menu->pos().y())
                         .arg(size_text(menu->sizeHint().width(), menu->sizeHint().height()));
    }

    // A top-level window (the main window or a dialog) fits the screen with
    // its frame; a failure names the widest and the tallest parts inside it.
    void check_window_fits(QWidget *window, const QString &screen)
    {
        const QSize frame = window->frameGeometry().size() - window->size();
        const QSize room = window_room() - frame;
        const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
        const QSize now = window->size();
        if (least.width() > room.width() || least.height() > room.height() || now.width() > room.width() ||
            now.height() > room.height())
            clips << QStringLiteral(
                         "%1: window %2 is %3 (at least %4), the screen has room for %5; widest: %6; "
                         "tallest: %7")
                         .arg(screen, describe(window, window->windowTitle()),
                              size_text(now.width(), now.height()), size_text(least.width(), least.height()),
                              size_text(room.width(), room.height()), largest_parts(window, true),
                              largest_parts(window, false));
    }

    // The chain of children that ask for the most room, from the window down.
    static QString largest_parts(QWidget *w, bool wide)
    {
        QStringList chain;
        for (int depth = 0; w && depth < 12; ++depth) {
            QWidget *next = nullptr;
            int most = -1;
            for (QObject *o : w->children()) {
                auto *c = qobject_cast<QWidget *>(o);
                if (!c || !c->isVisible() || c->isWindow())
                    continue;
                const QSize s = c->minimumSizeHint().expandedTo(c->minimumSize());
                const int v = wide ? s.width() : s.height();
                if (v > most) {
                    most = v;
                    next = c;
                }
            }
            if (next)
                chain << QStringLiteral("%1 \"%2\" %3")
                             .arg(QString::fromLatin1(next->metaObject()->className()), next->objectName())
                             .arg(most);
            w = next;
        }
        return chain.join(QStringLiteral(" > "));
    }

    void save_picture(QWidget *root, const QString &screen)
    {
        const QString dir = qEnvironmentVariable("NOLT_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QString name = screen;
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
        root->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    // The window with an open menu drawn over it.
    void save_picture(QWidget *window, QMenu *menu, const QString &screen)
    {
        const QString dir = qEnvironmentVariable("NOLT_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QPixmap picture = window->grab();
        QPainter painter(&picture);
        painter.drawPixmap(window->mapFromGlobal(menu->pos()), menu->grab());
        painter.end();
        QString name = screen;
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
        picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

  private:
    void clip(const QString &screen, const QWidget *w, const QString &text, double need_w, double need_h,
              double has_w, double has_h)
    {
        clips << QStringLiteral("%1: %2 needs %3, has %4")
                     .arg(screen, describe(w, text), size_text(need_w, need_h), size_text(has_w, has_h));
    }

    void check_label(QLabel *label, const QString &screen)
    {
        const QString text = label->text();
        if (text.trimmed().isEmpty() || (!label->pixmap(Qt::ReturnByValue).isNull()))
            return;
        const int m = label->margin();
        const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
        // QLabel indents by half an "x" when it draws a frame and no indent is set.
        int indent = label->indent();
        if (indent < 0 && label->frameWidth() > 0)
            indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
        const int width = room.width() - std::max(indent, 0);
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
        double need_w = 0, need_h = 0;
        if (rich) {
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            doc.setDocumentMargin(0);
            doc.setHtml(text);
            if (label->wordWrap())
                doc.setTextWidth(width);
            need_w = label->wordWrap() ? doc.size().width() : doc.idealWidth();
            need_h = doc.size().height();
        } else {
            const QFontMetricsF fm(label->font());
            const int flags = Qt::TextShowMnemonic | (label->wordWrap() ? Qt::TextWordWrap : 0);
            const QRectF r = fm.boundingRect(QRectF(0, 0, label->wordWrap() ? width : 1e6, 1e6), flags, text);
            need_w = r.width();
            need_h = r.height();
        }
        // Half a pixel of rounding either way.
        if (need_w > width + 0.5 || need_h > room.height() + 0.5)
            clip(screen, label, text, need_w, need_h, width, room.height());
    }

    void check_square(SquareButton *button, const QString &screen)
    {
        const QString text = shown_text(button->text());
        if (text.isEmpty())
            return;
        // The button shrinks its label's font until it fits; what it draws must fit.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room = button->style()
                               ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                               .adjusted(2, 2, -2, -2);
        const QRectF need = QFontMetricsF(button->label_font()).boundingRect(room, Qt::AlignCenter, text);
        if (need.width() > room.width() + 0.5 || need.height() > room.height() + 0.5)
            clip(screen, button, text, need.width(), need.height(), room.width(), room.height());
    }

    void check_button(QAbstractButton *button, const QString &screen)
    {
        const QString text = button->text();
        if (text.isEmpty())
            return;
        if (auto *tool = qobject_cast<QToolButton *>(button);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        const QFontMetrics fm(button->font());
        const QSize text_size = fm.size(Qt::TextShowMnemonic, text);
        int need_w = 0;
        if (qobject_cast<QPushButton *>(button)) {
            // Text and icon inside the style's margins (not its least width for buttons).
            QStyle *style = button->style();
            need_w = text_size.width() + style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                     2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
            if (!button->icon().isNull())
                need_w += button->iconSize().width() + 4;
        } else {
            // Check boxes, radio buttons and tool buttons: their own measure.
            need_w = button->sizeHint().width();
        }
        const int need_h = text_size.height();
        if (need_w > button->width() || need_h > button->height())
            clip(screen, button, text, need_w, need_h, button->width(), button->height());
    }

    void check_tabs(QTabBar *bar, const QString &screen)
    {
        const QFontMetrics fm(bar->font());
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            const QString text = bar->tabText(i);
            const QRect rect = bar->tabRect(i);
            // The text plus the tab's own padding, as QTabBar sizes a tab that fits.
            int need_w = fm.size(Qt::TextShowMnemonic, text).width() +
                         bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            if (!bar->tabIcon(i).isNull())
                need_w += bar->iconSize().width() + 4;
            if (need_w > rect.width())
                clip(screen, bar, text, need_w, fm.height(), rect.width(), rect.height());
            // A tab scrolled out of the bar is reached with the scroll buttons:
            // not a clip. One partly under the scroll buttons is.
        }
    }

    void check_group(QGroupBox *box, const QString &screen)
    {
        const QString text = box->title();
        if (text.isEmpty())
            return;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = text;
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (box->isCheckable())
            option.subControls |= QStyle::SC_GroupBoxCheckBox;
        option.lineWidth = 1;
        const QRect label =
            box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        // The style's own measure of the title, cut at the box's edge.
        const int need_w = label.width();
        const int has_w = std::min(label.right(), box->rect().right()) - label.left() + 1;
        if (need_w > has_w)
            clip(screen, box, text, need_w, box->fontMetrics().height(), has_w, label.height());
    }

    void check_menubar(QMenuBar *bar, const QString &screen)
    {
        const QFontMetrics fm(bar->font());
        for (QAction *a : bar->actions()) {
            if (!a->isVisible())
                continue;
            const QRect rect = bar->actionGeometry(a);
            const int need_w = fm.size(Qt::TextShowMnemonic, a->text()).width();
            if (rect.isEmpty() || need_w > rect.width())
                clip(screen, bar, a->text(), need_w, fm.height(), rect.width(), rect.height());
        }
    }
};

} // namespace nolt::test
