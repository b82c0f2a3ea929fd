#include "gui/config_history_dialog.h"

#include "core/protocol/keyboard_comm.h"
#include "gui/config_snapshots.h"
#include "gui/i18n.h"
#include "gui/keyboard_session.h"
#include "gui/layout_report.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nolt
{
namespace
{

const char *CONTEXT = "ConfigHistory";

bool ask(QWidget *parent, const QString &question)
{
    if (prompts().ask)
        return prompts().ask(question);
    return QMessageBox::question(parent, QString(), question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void warn(const QString &text)
{
    if (prompts().warning)
        prompts().warning(text);
    else
        QMessageBox::warning(nullptr, QString(), text);
}

} // namespace

QString snapshot_difference(Keyboard &kb, const std::string &snapshot_text)
{
    const Json doc = parse_layout_file(snapshot_text);
    const RestoreReport r = restore_layout_document(kb, doc, true);
    QStringList parts;
    if (r.keys)
        parts << nolt::tr(CONTEXT, "keys %1").arg(r.keys);
    if (r.encoders)
        parts << nolt::tr(CONTEXT, "encoders %1").arg(r.encoders);
    if (r.layout_options)
        parts << nolt::tr(CONTEXT, "layout options");
    if (r.macros)
        parts << nolt::tr(CONTEXT, "macros");
    if (const size_t entries = r.tap_dance + r.combo + r.key_override + r.alt_repeat_key)
        parts << nolt::tr(CONTEXT, "entries %1").arg(entries);
    // Settings are always sent by a restore: the values themselves are compared.
    size_t settings = 0;
    if (const auto s = doc.find("settings"); s != doc.end() && s->is_object())
        for (const auto &[key, value] : s->items()) {
            const auto known = kb.image().settings.find(uint16_t(std::strtoul(key.c_str(), nullptr, 10)));
            if (known != kb.image().settings.end() && value.is_number_unsigned() &&
                value.get<uint64_t>() != known->second)
                ++settings;
        }
    if (settings)
        parts << nolt::tr(CONTEXT, "settings %1").arg(settings);
    const auto lighting = doc.find("lighting");
    try {
        if (lighting != doc.end() && restore_lighting(kb, *lighting, true) > 0)
            parts << nolt::tr(CONTEXT, "lighting");
    } catch (const std::exception &) {
        parts << nolt::tr(CONTEXT, "lighting");
    }
    return parts.isEmpty() ? nolt::tr(CONTEXT, "the same") : parts.join(QStringLiteral(", "));
}

ConfigHistoryDialog::ConfigHistoryDialog(KeyboardSession *session, QWidget *parent)
    : QDialog(parent), session_(session)
{
    setWindowTitle(nolt::tr(CONTEXT, "Configuration history"));
    list = new QTreeWidget(this);
    list->setColumnCount(2);
    list->setHeaderLabels({nolt::tr(CONTEXT, "Time"), nolt::tr(CONTEXT, "Differs from the keyboard now")});
    list->setRootIsDecorated(false);
    list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    btn_restore = new QPushButton(nolt::tr(CONTEXT, "Restore"), this);
    btn_export = new QPushButton(nolt::tr(CONTEXT, "Export..."), this);
    btn_clear = new QPushButton(nolt::tr(CONTEXT, "Clear"), this);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto *buttons = new QHBoxLayout();
    buttons->addWidget(btn_restore);
    buttons->addWidget(btn_export);
    buttons->addWidget(btn_clear);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list);
    layout->addLayout(buttons);
    resize(640, 400);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btn_restore, &QPushButton::clicked, this, &ConfigHistoryDialog::restore_selected);
    connect(btn_export, &QPushButton::clicked, this, [this] { export_selected(); });
    connect(btn_clear, &QPushButton::clicked, this, &ConfigHistoryDialog::clear_history);
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] {
        btn_restore->setEnabled(!selected_id().isEmpty());
        btn_export->setEnabled(!selected_id().isEmpty());
    });
    reload();
}

void ConfigHistoryDialog::reload()
{
    list->clear();
    keyboard_key_.clear();
    const std::shared_ptr<Keyboard> kb = session_ ? session_->shown_keyboard() : nullptr;
    keyboard_ = kb;
    DeviceDesc desc;
    if (kb && snapshots::loaded_desc(*kb, desc)) {
        keyboard_key_ = keyboard_identity(*kb, desc).key;
        ConfigHistory history;
        for (const HistoryEntry &e : history.list(keyboard_key_)) {
            QString when =
                QDateTime::fromMSecsSinceEpoch(e.time_ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (e.backup)
                when += QLatin1Char(' ') + nolt::tr(CONTEXT, "(flash backup)");
            QString differs;
            try {
                differs = snapshot_difference(*kb, history.read(e.id));
            } catch (const std::exception &ex) {
                differs = QString::fromStdString(ex.what());
            }
            auto *item = new QTreeWidgetItem(list, {when, differs});
            item->setData(0, Qt::UserRole, QString::fromStdString(e.id));
        }
    }
    if (list->topLevelItemCount() > 0)
        list->setCurrentItem(list->topLevelItem(0));
    btn_restore->setEnabled(!selected_id().isEmpty());
    btn_export->setEnabled(!selected_id().isEmpty());
    btn_clear->setEnabled(!keyboard_key_.empty());
}

QString ConfigHistoryDialog::selected_id() const
{
    const QTreeWidgetItem *item = list->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void ConfigHistoryDialog::restore_selected()
{
    const std::string id = selected_id().toStdString();
    const std::shared_ptr<Keyboard> kb = keyboard_.lock();
    DeviceDesc desc;
    if (id.empty() || !kb || !session_ || !snapshots::loaded_desc(*kb, desc))
        return;
    ConfigHistory history;
    try {
        const HistoryRestoreReport plan = history.restore(*kb, desc, id, true);
        QString text = restore_report_text(plan.layout);
        if (plan.lighting)
            text += QLatin1Char('\n') + nolt::tr(CONTEXT, "Lighting values: %1").arg(plan.lighting);
        if (!ask(this, nolt::tr(CONTEXT, "Restore this snapshot? It would write:\n\n%1").arg(text)))
            return;
        if (!session_ || !session_->still_shows(kb))
            return;
        if (plan.layout.needs_unlock) {
            Unlocker::unlock(*kb);
            if (!session_ || !session_->still_shows(kb))
                return;
        }
        HistoryRestoreReport done;
        try {
            done = history.restore(*kb, desc, id, false);
        } catch (...) {
            emit restored();
            throw;
        }
        emit restored();
        QString report = restore_report_text(done.layout);
        if (done.lighting)
            report += QLatin1Char('\n') + nolt::tr(CONTEXT, "Lighting values: %1").arg(done.lighting);
        // Not waited for: the dialog stays usable.
        report_box = new QMessageBox(QMessageBox::Information, nolt::tr(CONTEXT, "Snapshot restored"), report,
                                     QMessageBox::Ok, this);
        report_box->setAttribute(Qt::WA_DeleteOnClose);
        report_box->open();
    } catch (const LayoutRestoreError &e) {
        warn(nolt::tr(CONTEXT, "The restore stopped at the %1: %2")
                 .arg(nolt::tr(CONTEXT, QString::fromStdString(e.report.stopped_at)),
                      QString::fromStdString(e.cause_text)));
    } catch (const std::exception &e) {
        warn(nolt::tr(CONTEXT, "The snapshot was not restored:\n%1").arg(QString::fromStdString(e.what())));
    }
    reload();
}

void ConfigHistoryDialog::export_selected(const QString &chosen)
{
    const std::string id = selected_id().toStdString();
    if (id.empty())
        return;
    QString path = chosen;
    if (path.isEmpty())
        path = prompts().save_layout_file
                   ? prompts().save_layout_file(layout_file_folder())
                   : QFileDialog::getSaveFileName(this, QString(), layout_file_folder(),
                                                  nolt::tr("MainWindow", LAYOUT_FILE_FILTER));
    if (path.isEmpty())
        return;
    try {
        ConfigHistory().export_to(id, QFile::encodeName(path).toStdString());
    } catch (const std::exception &e) {
        warn(nolt::tr(CONTEXT, "The snapshot was not exported:\n%1").arg(QString::fromStdString(e.what())));
    }
}

void ConfigHistoryDialog::clear_history()
{
    if (keyboard_key_.empty() ||
        !ask(this, nolt::tr(CONTEXT, "Remove every snapshot of this keyboard? Flash backups are kept.")))
        return;
    try {
        ConfigHistory().clear(keyboard_key_);
    } catch (const std::exception &e) {
        warn(QString::fromStdString(e.what()));
    }
    reload();
}

} // namespace nolt
