// What the window needs to know about where the program lives.
#pragma once

#include <QString>

namespace nolt
{

class ApplicationContext
{
  public:
    // base_dir: the folder of the program; resources live in resources/base under it.
    explicit ApplicationContext(QString base_dir);
    QString base_dir() const { return base_dir_; }
    // The path of `name` inside resources/base.
    QString get_resource(const QString &name) const;

  private:
    QString base_dir_;
};

} // namespace nolt
