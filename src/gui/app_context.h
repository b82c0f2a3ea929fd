// What the window needs to know about where the program lives.
#pragma once

#include <QString>

namespace nolt
{

class ApplicationContext
{
  public:
    // base_dir: the folder of the program. Its resources live in resources/base
    // under it (a build folder) or in share/nolt/resources/base beside its
    // parent (an installed copy), whichever exists.
    explicit ApplicationContext(QString base_dir);
    QString base_dir() const { return base_dir_; }
    // The resource folder found for base_dir.
    QString resource_dir() const { return resource_dir_; }
    // The path of `name` inside the resource folder.
    QString get_resource(const QString &name) const;

  private:
    QString base_dir_;
    QString resource_dir_;
};

} // namespace nolt
