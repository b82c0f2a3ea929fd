#include "gui/links.h"

#include <QSettings>

namespace nolt::links {
namespace {
QString read(const char *key, const char *fallback)
{
    QSettings s(QStringLiteral("Nolt"), QStringLiteral("Nolt"));
    return s.value(QStringLiteral("links/") + key, QString::fromLatin1(fallback)).toString();
}
} // namespace

QString shop_url() { return read("shop", "https://lumo-keys.example.com/shop"); }
QString home_url() { return read("home", "https://lumo-keys.example.com/"); }
QString showcase_url() { return read("showcase", "https://lumo-keys.example.com/showcase"); }
QString download_url() { return read("download", "https://lumo-keys.example.com/nolt/download"); }

} // namespace nolt::links
