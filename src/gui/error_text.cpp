#include "gui/error_text.h"

#include "core/error.h"
#include "core/format.h"
#include "gui/i18n.h"

namespace nolt
{

QString error_text(const std::exception &error)
{
    const Error known = as_error(error);
    std::vector<std::string> values = known.values();
    if (known.cause())
        values[size_t(known.cause_index())] = error_text(*known.cause()).toStdString();
    return QString::fromStdString(
        format_list(nolt::tr("MainWindow", std::string(error_template(known.kind()))), values));
}

QString cause_text(const Error &error)
{
    if (error.cause())
        return error_text(*error.cause());
    if (error.cause_index() >= 0)
        return QString::fromStdString(error.values()[size_t(error.cause_index())]);
    return error_text(error);
}

} // namespace nolt
