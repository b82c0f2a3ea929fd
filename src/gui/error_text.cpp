#include "gui/error_text.h"

#include "core/error.h"
#include "core/format.h"
#include "gui/i18n.h"

namespace nolt
{

QString error_text(const std::exception &error)
{
    if (const auto *known = dynamic_cast<const Error *>(&error))
        return QString::fromStdString(
            format_list(nolt::tr("MainWindow", std::string(error_template(known->kind()))), known->values()));
    return QString::fromUtf8(error.what());
}

} // namespace nolt
