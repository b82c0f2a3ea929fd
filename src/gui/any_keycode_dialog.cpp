#include "gui/any_keycode_dialog.h"

#include "core/format.h"
#include "core/keycodes/any_keycode.h"
#include "core/keycodes/keycode.h"
#include "gui/error_text.h"
#include "gui/i18n.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
