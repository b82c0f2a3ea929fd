#include "gui/layout_report.h"

#include "core/format.h"
#include "gui/i18n.h"

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

namespace nolt
{
namespace
{

constexpr char CONTEXT[] = "MainWindow";

QString tr_text(const std::string &text)
{
    return nolt::tr(CONTEXT, QString::fromStdString(text));
}

// What a restore wrote and skipped, one line each, for the message after it.
QString written_lines_of(const RestoreReport &report)
{
    QStringList lines;
    if (report.keys > 0)
        lines << QString::fromStdString(
            format(nolt::tr(CONTEXT, std::string("Keys written: {}")), report.keys));
    if (report.encoders > 0)
        lines << QString::fromStdString(
            format(nolt::tr(CONTEXT, std::string("Encoder directions written: {}")), report.encoders));
    if (report.layout_options)
        lines << nolt::tr(CONTEXT, "Layout options written");
    if (report.macros)
        lines << nolt::tr(CONTEXT, "Macros written");
    const std::pair<const char *, size_t> counts[] = {{"Tap dance entries written: {}", report.tap_dance},
                                                      {"Combos written: {}", report.combo},
                                                      {"Key overrides written: {}", report.key_override},
                                                      {"Alt repeat keys written: {}", report.alt_repeat_key},
                                                      {"Settings written: {}", report.settings}};
    for (const auto &[text, count] : counts)
        if (count > 0)
            lines << QString::fromStdString(format(nolt::tr(CONTEXT, std::string(text)), count));
    return lines.join(QLatin1Char('\n'));
}

// The lines of a list of what-count-why records under one template.
QStringList count_lines(const std::vector<RestoreSkip> &list, const char *text)
{
    QStringList lines;
    for (const RestoreSkip &item : list)
        lines << QString::fromStdString(format(nolt::tr(CONTEXT, std::string(text)),
                                               format_list(tr_text(item.what).toStdString(), item.what_args),
                                               item.count,
                                               format_list(tr_text(item.why).toStdString(), item.why_args)));
    return lines;
}

QString skipped_lines(const RestoreReport &report)
{
    QStringList lines = count_lines(report.not_written, "Not written {}: {}, {}");
    lines << count_lines(report.as_kc_no, "Written as KC_NO {}: {}, {}");
    if (report.unknown_settings > 0)
        lines << QString::fromStdString(format(
            nolt::tr(CONTEXT, std::string("Unknown setting ids skipped: {}")), report.unknown_settings));
    for (const RestoreSkip &skip : report.skipped)
        lines << QString::fromStdString(format(nolt::tr(CONTEXT, std::string("Skipped {}: {}, {}")),
                                               format_list(tr_text(skip.what).toStdString(), skip.what_args),
                                               skip.count,
                                               format_list(tr_text(skip.why).toStdString(), skip.why_args)));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Where the layout file dialogs open: the user's documents folder
// (XDG_DOCUMENTS_DIR on Linux), else the home folder.
QString layout_file_folder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

QString restore_report_text(const RestoreReport &report)
{
    QString text = report.wrote_anything() ? written_lines_of(report)
                   : report.complete()
                       ? nolt::tr(CONTEXT, "The keyboard already held this layout: nothing was written.")
                       : nolt::tr(CONTEXT, "Nothing was written.");
    const QString skipped = skipped_lines(report);
    if (!skipped.isEmpty())
        text += QStringLiteral("\n\n") + skipped;
    return text;
}

QString restore_written_text(const RestoreReport &report)
{
    return written_lines_of(report);
}

} // namespace nolt
