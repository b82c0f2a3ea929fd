#include "gui/app_context.h"

#include "core/resources.h"

#include <QDir>

namespace nolt
{

ApplicationContext::ApplicationContext(QString base_dir)
    : base_dir_(std::move(base_dir)),
      resource_dir_(QString::fromStdString(find_resource_dir(QDir::cleanPath(base_dir_).toStdString())))
{
}

QString ApplicationContext::get_resource(const QString &name) const
{
    return QDir(resource_dir_).filePath(name);
}

} // namespace nolt
