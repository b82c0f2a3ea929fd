#include "gui/undo_text.h"

#include "core/format.h"
#include "gui/error_text.h"
#include "gui/i18n.h"

#include <QStringList>

namespace nolt
{
namespace
{
constexpr char CONTEXT[] = "MainWindow";
// The parts a message lists by name; the rest are counted.
constexpr size_t LISTED_PARTS = 10;

QString why(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return error_text(e);
    } catch (...) {
        return nolt::tr(CONTEXT, "unknown error");
    }
}

} // namespace

QString step_text(const StepText &text)
{
    return QString::fromStdString(format_list(nolt::tr(CONTEXT, text.templ), text.values));
}

QString outcome_failure_text(const StepOutcome &outcome, bool undo)
{
    if (outcome.complete())
        return {};
    const std::string name = step_text(outcome.text).toStdString();
    const std::string reason = why(outcome.error).toStdString();
    if (outcome.went.empty())
        return QString::fromStdString(format_list(
            nolt::tr(CONTEXT, std::string(undo ? "Could not undo {}:\n{}\nNothing went back."
                                               : "Could not redo {}:\n{}\nNothing was made again.")),
            {name, reason}));
    QStringList parts;
    for (size_t i = 0; i < outcome.went.size() && i < LISTED_PARTS; ++i)
        parts << step_text(outcome.went[i]);
    if (outcome.went.size() > LISTED_PARTS)
        parts << QString::fromStdString(format_list(nolt::tr(CONTEXT, std::string("and {} more")),
                                                    {std::to_string(outcome.went.size() - LISTED_PARTS)}));
    return QString::fromStdString(format_list(
        nolt::tr(
            CONTEXT,
            std::string(undo ? "The undo of {} stopped part way: {}\nWent back ({} of {}):\n{}\nThe rest "
                               "can still be undone."
                             : "The redo of {} stopped part way: {}\nMade again ({} of {}):\n{}\nThe rest "
                               "can still be redone.")),
        {name, reason, std::to_string(outcome.went.size()), std::to_string(outcome.parts),
         parts.join(QLatin1Char('\n')).toStdString()}));
}

} // namespace nolt
