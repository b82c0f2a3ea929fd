// A dialog that edits a text, with copy and paste buttons and, while Control
// is held, O to import the text from a file and S to export it.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace nolt
{

class TextboxWindow : public QDialog
{
    Q_OBJECT
  public:
    TextboxWindow(const QString &text, const QString &file_extension = QStringLiteral("txt"),
                  const QString &file_type = QStringLiteral("Text file"),
                  const QString &encoding = QStringLiteral("utf-8"), QWidget *parent = nullptr);

    QString getText() const;

    // Asked on Apply: an empty answer accepts the dialog; any other text is
    // shown in the dialog, which stays open so the text can be corrected.
    std::function<QString(const QString &)> validator;

    // Imports or exports through a file dialog.
    void on_import();
    void on_export();
    // The file operations themselves; false after showing why they failed.
    bool import_file(const QString &path);
    bool export_file(const QString &path);

    // The name filter of the file dialogs: "{file type} (*.{extension})".
    QString name_filter() const;

    QPlainTextEdit *editor;
    QLabel *lbl_error;
    QPushButton *btn_copy, *btn_paste, *btn_apply, *btn_cancel;

    // Imported files larger than this are refused.
    static constexpr qint64 MAX_FILE_SIZE = 4 * 1024 * 1024;

  private:
    void on_apply();
    void show_error(const QString &text);

    QString file_extension_, file_type_;
    QByteArray encoding_;
};

} // namespace nolt
