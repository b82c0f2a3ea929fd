#include "gui/app_context.h"

#include <QDir>

namespace nolt
{

ApplicationContext::ApplicationContext(QString base_dir) : base_dir_(std::move(base_dir)) {}

QString ApplicationContext::get_resource(const QString &name) const
{
    return QDir(base_dir_).filePath(QStringLiteral("resources/base/") + name);
}

} // namespace nolt
