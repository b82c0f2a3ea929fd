// A dialog for typing any keycode as an expression ("LT(2, KC_SPACE)"); it shows
// the number the text stands for and returns it as a normalised keycode string.
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

class QCompleter;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;

namespace nolt
{

class AnyKeycodeDialog : public QDialog
{
    Q_OBJECT

  public:
    explicit AnyKeycodeDialog(const std::string &initial, QWidget *parent = nullptr);

    // The keycode string to assign; empty while the text is no keycode.
    const std::string &value() const { return value_; }

    // Opens the dialog modally; the keycode string when the user pressed OK.
    static std::optional<std::string> ask(const std::string &initial, QWidget *parent = nullptr);

    // Opens the dialog for a key field without blocking (modal to its window),
    // closing the one `open_one` still holds. With `inner` it starts from the
    // inner keycode of a wrapping key. `chosen` gets the keycode string on OK.
    static void open_for_key(const std::string &keycode, bool inner, QWidget *parent,
                             QPointer<AnyKeycodeDialog> &open_one,
                             const std::function<void(const QString &)> &chosen);

    // Offers the keycode names that complete the name being typed; the
    // keycode search finds them, QMK's current names included.
    QCompleter *completer() const { return completer_; }

    // The most completions offered at once.
    static constexpr int MAX_COMPLETIONS = 40;

  private:
    void on_text_changed(const QString &text);
    // The user typed: offers completions of the name before the cursor.
    void offer_completions();
    // A completion was chosen: it replaces the name before the cursor.
    void complete_with(const QString &name);

    QLineEdit *txt_entry_;
    QCompleter *completer_;
    QStandardItemModel *completions_;
    QLabel *lbl_computed_;
    QDialogButtonBox *buttons_;
    std::string value_;
};

} // namespace nolt
