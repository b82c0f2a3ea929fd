#include "core/log.h"
#include "gui/links.h"
#include "gui/temp_settings.h"

#include <QUrl>
#include <gtest/gtest.h>
#include <vector>

using namespace nolt;

namespace
{

struct Link {
    const char *key;
    QString (*read)();
};

const Link LINKS[] = {
    {"links/shop", links::shop_url},         {"links/home", links::home_url},
    {"links/showcase", links::showcase_url}, {"links/download", links::download_url},
    {"links/product", links::product_url},
};

class LinksTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        clear_settings();
        log::set_sink([this](log::Level, const std::string &m) { warnings.push_back(m); });
    }
    void TearDown() override
    {
        log::set_sink({});
        clear_settings();
    }
    std::vector<std::string> warnings;
};

TEST_F(LinksTest, DefaultsAreSecureWebAddresses)
{
    for (const Link &l : LINKS) {
        SCOPED_TRACE(l.key);
        const QUrl url(l.read());
        EXPECT_EQ(url.scheme(), QString("https"));
        EXPECT_FALSE(url.host().isEmpty());
        EXPECT_TRUE(links::is_web_address(l.read()));
    }
    EXPECT_TRUE(warnings.empty());
}

TEST_F(LinksTest, StoredAddressesReplaceTheDefaults)
{
    struct Case {
        const char *stored;
        bool used;            // whether the stored value replaces the default
        const char *expected; // the value returned when used
    };
    const Case cases[] = {
        {"https://reseller.example/page?id=7#top", true, "https://reseller.example/page?id=7#top"},
        {"http://192.0.2.10:8080/", true, "http://192.0.2.10:8080/"},
        {"  https://reseller.example/  ", true, "https://reseller.example/"},
        {"", false, nullptr},
        {"reseller.example/shop", false, nullptr},
        {"ftp://reseller.example/file", false, nullptr},
        {"javascript:alert(1)", false, nullptr},
        {"https:///no-host", false, nullptr},
        {"https://reseller.example/\" onclick=\"x", false, nullptr},
        {"https://reseller.example/<b>", false, nullptr},
    };
    for (const Link &l : LINKS) {
        const QString fallback = l.read();
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(l.key) + " = " + c.stored);
            warnings.clear();
            store_setting(l.key, QString::fromUtf8(c.stored));
            EXPECT_EQ(l.read(), c.used ? QString::fromUtf8(c.expected) : fallback);
            // A value that is ignored is reported, so a reseller can see why.
            EXPECT_EQ(warnings.size(), c.used ? 0u : 1u);
            remove_setting(l.key);
        }
    }
}

} // namespace
