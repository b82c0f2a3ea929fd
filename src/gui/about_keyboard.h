// The about-keyboard dialog: a read-only snapshot of the selected keyboard's
// identity, protocol versions and supported firmware features (English only).
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace nolt
{

class NoltKeyboard;

class AboutKeyboard : public QDialog
{
    Q_OBJECT
  public:
    // The keyboard must be loaded (its Keyboard present).
    explicit AboutKeyboard(const NoltKeyboard &device, QWidget *parent = nullptr);

    // The report as the text area shows it.
    QString report() const;

    QPlainTextEdit *text;
    QPushButton *btn_ok;
};

} // namespace nolt
