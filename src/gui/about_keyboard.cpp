#include "gui/about_keyboard.h"

#include "core/device/nolt_device.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/keyboard_report.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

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
    // Large enough to show the whole report without scrolling.
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    text->setMinimumSize(widest + 4 * metrics.averageCharWidth() + 24,
                         metrics.lineSpacing() * (int(lines.size()) + 2) + 12);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    btn_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

QString AboutKeyboard::report() const
{
    return text->toPlainText();
}

} // namespace nolt
