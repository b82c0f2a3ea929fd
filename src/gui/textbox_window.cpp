#include "gui/textbox_window.h"

#include "core/file_read.h"
#include "core/format.h"
#include "gui/error_text.h"
#include "gui/i18n.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCodec>
#include <QVBoxLayout>

namespace nolt
{

namespace
{
const char *const CONTEXT = "TextboxWindow";

QString fill(const char *text, const QString &a, const QString &b)
{
    return QString::fromStdString(
        format(nolt::tr(CONTEXT, std::string(text)), a.toStdString(), b.toStdString()));
}

QTextCodec *codec_for(const QByteArray &encoding)
{
    QTextCodec *codec = QTextCodec::codecForName(encoding);
    return codec ? codec : QTextCodec::codecForName("UTF-8");
}
} // namespace

TextboxWindow::TextboxWindow(const QString &text, const QString &file_extension, const QString &file_type,
                             const QString &encoding, QWidget *parent)
    : QDialog(parent), file_extension_(file_extension), file_type_(file_type), encoding_(encoding.toLatin1())
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setModal(true);

    editor = new QPlainTextEdit();
    editor->setPlainText(text);
    editor->selectAll();

    lbl_error = new QLabel();
    lbl_error->setWordWrap(true);
    lbl_error->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    lbl_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbl_error->hide();

    btn_copy = new QPushButton(nolt::tr(CONTEXT, "Copy"));
    btn_paste = new QPushButton(nolt::tr(CONTEXT, "Paste"));
    btn_apply = new QPushButton(nolt::tr(CONTEXT, "Apply"));
    btn_cancel = new QPushButton(nolt::tr(CONTEXT, "Cancel"));
    // Enter belongs to the text; only the buttons themselves apply or cancel.
    for (QPushButton *b : {btn_copy, btn_paste, btn_apply, btn_cancel})
        b->setAutoDefault(false);
    connect(btn_copy, &QPushButton::clicked, editor, &QPlainTextEdit::copy);
    connect(btn_paste, &QPushButton::clicked, editor, &QPlainTextEdit::paste);
    connect(btn_apply, &QPushButton::clicked, this, &TextboxWindow::on_apply);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(editor, &QPlainTextEdit::textChanged, lbl_error, &QLabel::hide);

    auto *buttons = new QHBoxLayout();
    buttons->addWidget(btn_copy);
    buttons->addWidget(btn_paste);
    buttons->addSpacing(15);
    buttons->addStretch();
    buttons->addWidget(btn_apply);
    buttons->addWidget(btn_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(editor);
    layout->addWidget(lbl_error);
    layout->addLayout(buttons);

    auto *import_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    connect(import_key, &QShortcut::activated, this, &TextboxWindow::on_import);
    auto *export_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    connect(export_key, &QShortcut::activated, this, &TextboxWindow::on_export);
    resize(600, 400);
}

QString TextboxWindow::getText() const
{
    return editor->toPlainText();
}

QString TextboxWindow::name_filter() const
{
    return QStringLiteral("%1 (*.%2)").arg(file_type_, file_extension_);
}

void TextboxWindow::on_apply()
{
    const QString problem = validator ? validator(getText()) : QString();
    if (!problem.isEmpty()) {
        show_error(problem);
        return;
    }
    accept();
}

void TextboxWindow::show_error(const QString &text)
{
    lbl_error->setText(text);
    lbl_error->show();
}

void TextboxWindow::on_import()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(name_filter());
    dialog.setDefaultSuffix(file_extension_);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        import_file(dialog.selectedFiles().first());
}

void TextboxWindow::on_export()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(name_filter());
    dialog.setDefaultSuffix(file_extension_);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        export_file(dialog.selectedFiles().first());
}

bool TextboxWindow::import_file(const QString &path)
{
    std::string data;
    try {
        data = read_regular_file(QFile::encodeName(path).toStdString(), size_t(MAX_FILE_SIZE));
    } catch (const FileReadError &e) {
        if (e.reason == FileReadError::Reason::TooLarge)
            show_error(fill("{} is too large to open here ({} bytes).", path, QString::number(e.size)));
        else
            show_error(fill("Could not read {}: {}", path, error_text(e)));
        return false;
    }
    editor->setPlainText(codec_for(encoding_)->toUnicode(data.data(), int(data.size())));
    return true;
}

bool TextboxWindow::export_file(const QString &path)
{
    QFile file(path);
    const QByteArray data = codec_for(encoding_)->fromUnicode(getText());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        show_error(fill("Could not write {}: {}", path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace nolt
