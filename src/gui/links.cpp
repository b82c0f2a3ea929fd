#include "gui/links.h"

#include "core/log.h"
#include "gui/preferences.h"

#include <QUrl>

namespace nolt::links
{
namespace
{

// The built-in addresses; a reseller overrides them in the preferences store.
constexpr const char *DEFAULT_SHOP = "https://lumo-keys.example.com/shop";
constexpr const char *DEFAULT_HOME = "https://lumo-keys.example.com/";
constexpr const char *DEFAULT_SHOWCASE = "https://lumo-keys.example.com/showcase";
constexpr const char *DEFAULT_DOWNLOAD = "https://lumo-keys.example.com/nolt/download";
constexpr const char *DEFAULT_PRODUCT = "https://lumo-keys.example.com/nolt";

QString read(const char *key, const char *fallback)
{
    const QString name = QStringLiteral("links/") + QLatin1String(key);
    const std::optional<QString> value = Preferences::link(QLatin1String(key));
    if (!value)
        return QString::fromLatin1(fallback);
    const QString stored = value->trimmed();
    if (is_web_address(stored))
        return stored;
    log::warning("Ignoring the stored address " + name.toStdString() + " = \"" + stored.toStdString() +
                 "\": not an http or https address");
    return QString::fromLatin1(fallback);
}

} // namespace

bool is_web_address(const QString &text)
{
    // Quotes, angle brackets and blanks would end the href attribute or the tag
    // the address is written into.
    for (QChar c : text) {
        if (c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char('\''))
            return false;
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")) &&
           !url.host().isEmpty();
}

QString shop_url()
{
    return read("shop", DEFAULT_SHOP);
}
QString home_url()
{
    return read("home", DEFAULT_HOME);
}
QString showcase_url()
{
    return read("showcase", DEFAULT_SHOWCASE);
}
QString download_url()
{
    return read("download", DEFAULT_DOWNLOAD);
}
QString product_url()
{
    return read("product", DEFAULT_PRODUCT);
}

} // namespace nolt::links
