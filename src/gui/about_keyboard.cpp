#include "gui/about_keyboard.h"

#include "core/device/nolt_device.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/keyboard_report.h"
#include "gui/util.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nolt
{

AboutKeyboard::AboutKeyboard(const NoltKeyboard &device, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QString::fromStdString(about_keyboard_title(device)));

    QStringList lines;
    if (device.keyboard)
        for (const std::string &line : about_keyboard_report(device, *device.keyboard))
            lines << QString::fromStdString(line);

    text = new QPlainTextEdit();
    text->setReadOnly(true);
    // The platform's fixed font where it has one, else any typewriter face.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFont(QStringLiteral("monospace"));
        font.setStyleHint(QFont::TypeWriter);
    }
    text->setFont(font);
    text->setPlainText(lines.join(QLatin1Char('\n')));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    btn_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);

    // Large enough to show the whole report without scrolling, each line laid
    // out as the editor lays it out (lines with Chinese take a fallback font,
    // taller than the fixed one); within the screen, scrolling beyond it.
    int widest = 0;
    qreal height = 0;
    for (const QString &line : lines) {
        QTextLayout laid(line, font);
        laid.beginLayout();
        QTextLine row = laid.createLine();
        row.setLeadingIncluded(true); // as the editor lays out its lines
        row.setLineWidth(1e6);
        laid.endLayout();
        widest = std::max(widest, int(std::ceil(row.naturalTextWidth())));
        height += row.height();
    }
    const int margins = int(std::ceil(2 * text->document()->documentMargin())) + 2 * text->frameWidth();
    // The editor scrolls once its lines fill the height less one pixel.
    QSize wanted(widest + margins + text->cursorWidth() + 1, int(std::ceil(height)) + margins + 2);
    const QMargins around = layout->contentsMargins();
    const QSize chrome(around.left() + around.right(),
                       around.top() + around.bottom() + layout->spacing() + buttons->sizeHint().height());
    const QRect screen = available_screen(parent);
    if (!screen.isEmpty()) {
        // Room for the window's frame too.
        const QSize room = screen.size() - chrome - QSize(16, 48);
        // A report that fits shows no scroll bar: one shown while the dialog
        // was still small would take the width it needs and stay.
        if (wanted.width() <= room.width() && wanted.height() <= room.height())
            text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        wanted = wanted.boundedTo(room);
    }
    text->setMinimumSize(wanted);
}

QString AboutKeyboard::report() const
{
    return text->toPlainText();
}

} // namespace nolt
