#include "gui/any_keycode_dialog.h"

#include "core/format.h"
#include "core/keycodes/any_keycode.h"
#include "core/keycodes/keycode.h"
#include "core/keycodes/keycode_search.h"
#include "gui/error_text.h"
#include "gui/i18n.h"
#include "gui/keycode_display.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace nolt
{

namespace
{
constexpr char CONTEXT[] = "AnyKeycodeDialog";
}

AnyKeycodeDialog::AnyKeycodeDialog(const std::string &initial, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(nolt::tr(CONTEXT, "Enter an arbitrary keycode"));

    txt_entry_ = new QLineEdit(this);
    txt_entry_->setObjectName("expression");
    lbl_computed_ = new QLabel(this);
    lbl_computed_->setObjectName("computed");
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(nolt::tr(CONTEXT, "OK"));
    buttons_->button(QDialogButtonBox::Cancel)->setText(nolt::tr(CONTEXT, "Cancel"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txt_entry_);
    layout->addWidget(lbl_computed_);
    layout->addWidget(buttons_);

    setMinimumWidth(320);

    // Completion works on the name before the cursor, not the whole text, so
    // the completer is not the field's own: it is shown and applied here.
    completions_ = new QStandardItemModel(this);
    completer_ = new QCompleter(completions_, this);
    completer_->setWidget(txt_entry_);
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer_->setCompletionRole(Qt::UserRole);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setMaxVisibleItems(10);
    connect(completer_, QOverload<const QString &>::of(&QCompleter::activated), this,
            &AnyKeycodeDialog::complete_with);
    connect(txt_entry_, &QLineEdit::textEdited, this, &AnyKeycodeDialog::offer_completions);

    value_ = initial;
    txt_entry_->setText(QString::fromStdString(initial));
    txt_entry_->selectAll();
    connect(txt_entry_, &QLineEdit::textChanged, this, &AnyKeycodeDialog::on_text_changed);
    on_text_changed(txt_entry_->text());
}

void AnyKeycodeDialog::on_text_changed(const QString &text)
{
    const std::string expr = text.toStdString();
    QString message;
    value_.clear();
    if (text.isEmpty()) {
        message = nolt::tr(CONTEXT, "Enter an expression");
    } else {
        try {
            KeycodeValue v = Keycode::deserialize(expr, true);
            // The keyboard takes 16-bit keycodes; anything wider cannot be assigned.
            if (v > 0xFFFF)
                throw NotAKeycode();
            value_ = Keycode::serialize(v);
            message = QString::fromStdString(
                nolt::format(nolt::tr(CONTEXT, "Computed value: 0x{:X}").toStdString(), v));
        } catch (const NotAKeycode &) {
            message = nolt::tr(CONTEXT, "Invalid input");
        } catch (const std::runtime_error &e) {
            message = QString::fromStdString(nolt::format(
                nolt::tr(CONTEXT, "Invalid input: {}").toStdString(), error_text(e).toStdString()));
        }
    }
    lbl_computed_->setText(message);
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(!value_.empty());
}

namespace
{

bool name_char(QChar c)
{
    return c.isLetterOrNumber() || c == '_';
}

// Where the name that ends at the cursor starts.
int name_start(const QString &text, int cursor)
{
    int start = cursor;
    while (start > 0 && name_char(text[start - 1]))
        --start;
    return start;
}

} // namespace

void AnyKeycodeDialog::offer_completions()
{
    const QString text = txt_entry_->text();
    const int cursor = txt_entry_->cursorPosition();
    const int start = name_start(text, cursor);
    const QString typed = text.mid(start, cursor - start);
    completions_->clear();
    if (typed.isEmpty()) {
        completer_->popup()->hide();
        return;
    }
    int shown = 0;
    for (const KeycodeMatch &m :
         search_keycodes(current_keycode_set(), typed.toStdString(), &KeycodeDisplay::keymap_override())) {
        if (shown++ == MAX_COMPLETIONS)
            break;
        // The popup names the keycode and its label; the field takes the name.
        const QString name = QString::fromStdString(m.name);
        QString label =
            nolt::tr("Keycodes", QString::fromStdString(KeycodeDisplay::get_label(m.keycode->qmk_id())));
        label.replace('\n', ' ');
        auto *item = new QStandardItem(label.trimmed().isEmpty() ? name : name + "   " + label.trimmed());
        item->setData(name, Qt::UserRole);
        item->setEditable(false);
        completions_->appendRow(item);
    }
    if (completions_->rowCount() == 0) {
        completer_->popup()->hide();
        return;
    }
    completer_->setCompletionPrefix(typed);
    completer_->complete();
}

void AnyKeycodeDialog::complete_with(const QString &name)
{
    const QString text = txt_entry_->text();
    const int cursor = txt_entry_->cursorPosition();
    const int start = name_start(text, cursor);
    int end = cursor;
    while (end < text.size() && name_char(text[end]))
        ++end;
    txt_entry_->setText(text.left(start) + name + text.mid(end));
    txt_entry_->setCursorPosition(start + name.size());
}

std::optional<std::string> AnyKeycodeDialog::ask(const std::string &initial, QWidget *parent)
{
    AnyKeycodeDialog dlg(initial, parent);
    if (dlg.exec() == QDialog::Accepted && !dlg.value().empty())
        return dlg.value();
    return std::nullopt;
}

void AnyKeycodeDialog::open_for_key(const std::string &keycode, bool inner, QWidget *parent,
                                    QPointer<AnyKeycodeDialog> &open_one,
                                    const std::function<void(const QString &)> &chosen)
{
    std::string initial = keycode;
    if (inner) {
        const KeycodePtr part = Keycode::find_inner_keycode(keycode);
        initial = part ? part->qmk_id() : std::string();
    }
    if (open_one)
        open_one->close();
    auto *dlg = new AnyKeycodeDialog(initial, parent);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setModal(true);
    connect(dlg, &QDialog::finished, dlg, [dlg, chosen](int result) {
        if (result > 0 && !dlg->value().empty())
            chosen(QString::fromStdString(dlg->value()));
    });
    open_one = dlg;
    dlg->show();
}

} // namespace nolt
