// File > Configuration history: the snapshots of the keyboard shown, each with
// what differs from the keyboard now, and Restore (the dry run's report
// first), Export (as a layout file) and Clear.
#pragma once

#include "core/protocol/config_history.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QMessageBox;
class QPushButton;
class QTreeWidget;

namespace nolt
{

class Keyboard;
class KeyboardSession;

class ConfigHistoryDialog : public QDialog
{
    Q_OBJECT
  public:
    explicit ConfigHistoryDialog(KeyboardSession *session, QWidget *parent = nullptr);

    // Reads the store again and lists the snapshots of the keyboard shown.
    void reload();
    // The commands of the buttons, on the selected row.
    void restore_selected();
    void export_selected(const QString &path = {});
    void clear_history();

    QTreeWidget *list;
    QPushButton *btn_restore, *btn_export, *btn_clear;
    // The report of the last restore, while it is shown.
    QPointer<QMessageBox> report_box;

  signals:
    // Something was written to the keyboard: the editors show it afresh.
    void restored();

  private:
    QString selected_id() const;
    QPointer<KeyboardSession> session_;
    std::weak_ptr<Keyboard> keyboard_;
    std::string keyboard_key_;
};

// What differs between a snapshot and the keyboard now, as the dry run of
// its restore sees it: "keys 3, macros, settings 1"; "the same" when nothing does.
QString snapshot_difference(Keyboard &kb, const std::string &snapshot_text);

} // namespace nolt
