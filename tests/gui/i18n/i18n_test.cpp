#include "core/format.h"
#include "gui/i18n.h"
#include "gui/i18n_dict.h"
#include "gui/links.h"
#include "gui/qt_translations.h"
#include "gui/temp_settings.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <optional>

using namespace nolt;

namespace
{

const auto *const g_env = ::testing::AddGlobalTestEnvironment(new TempSettingsEnvironment);

QString unsupported_protocol_key(const QString &address)
{
    return "Unsupported protocol version!\nPlease download latest Nolt from " + address;
}

QString no_device_key(const QString &address)
{
    return "No device detected. Please connect a keyboard that supports the Nolt firmware.<br><br>No "
           "keyboard? "
           "Buy one! <a href=\"" +
           address + "\">Click to buy</a>.";
}

QStringList matches(const QString &text, const QRegularExpression &re)
{
    QStringList out;
    auto it = re.globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(0);
    return out;
}

class I18nTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        clear_settings();
        reset_i18n_dict();
    }
    void TearDown() override
    {
        clear_settings();
        reset_i18n_dict();
    }

    static void store_language(std::optional<const char *> lang)
    {
        if (lang)
            store_setting("language", QString::fromUtf8(*lang));
        else
            remove_setting("language");
    }
};

TEST_F(I18nTest, TranslatesAccordingToStoredLanguage)
{
    struct Case {
        std::optional<const char *> stored;
        const char *context;
        const char *text;
        const char *expected;
    };
    const Case cases[] = {
        {std::nullopt, "MainWindow", "Keymap", "按键映射"},
        {"zh", "Menu", "Keymap", "按键映射"},
        {"en", "Menu", "Keymap", "Keymap"},
        {"fr", "Menu", "Keymap", "按键映射"},
        {"", "Menu", "Keymap", "按键映射"},
        {"EN", "Menu", "Keymap", "按键映射"},
        // one English text, one translation
        {std::nullopt, "MenuFile", "Revert", "撤销"},
        {std::nullopt, "KeymapEditor", "Undo", "撤销"},
        {std::nullopt, "Keycodes", "Mouse\n4", "鼠标\n侧键"},
        {std::nullopt, "Keycodes", "Mouse\n5", "鼠标\n侧键"},
        {std::nullopt, "TabbedKeycodes", "Tap Dance", "多点按键"},
        {std::nullopt, "MainWindow", "Tap Dance", "多点按键"},
        // keys match exactly: trailing blank, backslash, line breaks, markup
        {std::nullopt, "Keycodes", "BL - ", "BL-"},
        {std::nullopt, "Keycodes", "BL -", "BL -"},
        {std::nullopt, "Keycodes", "mouse\n1", "mouse\n1"},
        {std::nullopt, "QmkSettings", "Swap \\ and Backspace", "交换 \\ 与 Backspace"},
        {std::nullopt, "TapDance", "Use <code>TD({})</code> to set up this action in the keymap.",
         "在键位中用 <code>TD({})</code> 调用此动作"},
        // texts without an entry come back unchanged in both languages
        {std::nullopt, "MenuTheme", "Dark", "Dark"},
        {"en", "MenuTheme", "Dark", "Dark"},
        {std::nullopt, "MainWindow", "", ""},
        {"en", "Keycodes", "Mouse\n4", "Mouse\n4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored.value_or("<none>")) + " / " + c.text);
        store_language(c.stored);
        EXPECT_EQ(tr(c.context, c.text), QString::fromUtf8(c.expected));
        EXPECT_EQ(tr(c.context, QString::fromUtf8(c.text)), QString::fromUtf8(c.expected));
        EXPECT_EQ(tr(c.context, std::string(c.text)), std::string(c.expected));
    }
}

TEST_F(I18nTest, StoresOnlyKnownLanguages)
{
    struct Case {
        const char *requested;
        const char *stored;
    };
    const Case cases[] = {{"zh", "zh"}, {"en", "en"}, {"fr", "zh"}, {"", "zh"}, {"EN", "zh"}, {"en ", "zh"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.requested);
        set_language("en");
        set_language(c.requested);
        EXPECT_EQ(QSettings("Nolt", "Nolt").value("language").toString(), QString::fromUtf8(c.stored));
        EXPECT_EQ(get_language(), c.stored);
    }
}

TEST_F(I18nTest, LanguageIsReadAtEveryCall)
{
    EXPECT_EQ(tr("Menu", "Language"), QString("语言"));
    set_language("en");
    EXPECT_EQ(tr("Menu", "Language"), QString("Language"));
    // A change made through another handle on the store is seen as well.
    store_setting("language", "zh");
    EXPECT_EQ(get_language(), "zh");
    EXPECT_EQ(tr("Menu", "Language"), QString("语言"));
}

TEST_F(I18nTest, TemplatesAreTranslatedThenFormatted)
{
    using Fill = std::string (*)(const std::string &);
    struct Case {
        const char *language;
        const char *context;
        const char *text;
        const char *translated;
        Fill fill;
        const char *formatted;
    };
    const Fill hex_value = [](const std::string &t) { return format(t, 0x1a0); };
    const Fill error_text = [](const std::string &t) { return format(t, "unknown name FOO"); };
    const Fill memory = [](const std::string &t) { return format(t, 12, 800); };
    const Case cases[] = {
        {"zh", "AnyKeycodeDialog", "Computed value: 0x{:X}", "计算结果：0x{:X}", hex_value,
         "计算结果：0x1A0"},
        {"en", "AnyKeycodeDialog", "Computed value: 0x{:X}", "Computed value: 0x{:X}", hex_value,
         "Computed value: 0x1A0"},
        {"zh", "AnyKeycodeDialog", "Invalid input: {}", "输入无效：{}", error_text,
         "输入无效：unknown name FOO"},
        {"zh", "MacroRecorder", "Memory used by macros: {}/{}", "宏内存占用：{}/{}", memory,
         "宏内存占用：12/800"},
        {"en", "MacroRecorder", "Memory used by macros: {}/{}", "Memory used by macros: {}/{}", memory,
         "Memory used by macros: 12/800"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " / " + c.text);
        set_language(c.language);
        const std::string translated = tr(c.context, std::string(c.text));
        EXPECT_EQ(translated, c.translated);
        EXPECT_EQ(c.fill(translated), c.formatted);
    }
}

TEST_F(I18nTest, TranslationsKeepPlaceholdersLinesAndMarkup)
{
    const QRegularExpression placeholder(QStringLiteral("\\{[^{}]*\\}"));
    const QRegularExpression tag(QStringLiteral("<[^<>]*>"));
    const auto dict = i18n_dict();
    for (auto it = dict.begin(); it != dict.end(); ++it) {
        const QString &en = it.key();
        const QString &zh = it.value();
        SCOPED_TRACE(en.toStdString());
        EXPECT_FALSE(zh.trimmed().isEmpty());
        EXPECT_EQ(matches(zh, placeholder), matches(en, placeholder));
        EXPECT_EQ(zh.count('\n'), en.count('\n'));
        EXPECT_EQ(matches(zh, tag), matches(en, tag));
    }
}

TEST_F(I18nTest, AddressEntriesFollowTheStoredAddresses)
{
    struct Case {
        const char *name;
        std::optional<const char *> stored_shop;
        std::optional<const char *> stored_download;
        QString shop;     // address the texts must carry
        QString download; // address the texts must carry
    };
    const QString default_shop = links::shop_url();
    const QString default_download = links::download_url();
    const Case cases[] = {
        {"defaults", std::nullopt, std::nullopt, default_shop, default_download},
        {"reseller addresses", "https://shop.reseller.example/buy?item=40", "http://reseller.example/get",
         "https://shop.reseller.example/buy?item=40", "http://reseller.example/get"},
        {"unusable addresses", "https://shop.example/\"><b>x</b>", "javascript:alert(1)", default_shop,
         default_download},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_settings();
        if (c.stored_shop)
            store_setting("links/shop", *c.stored_shop);
        if (c.stored_download)
            store_setting("links/download", *c.stored_download);
        reset_i18n_dict();

        EXPECT_EQ(links::shop_url(), c.shop);
        EXPECT_EQ(links::download_url(), c.download);
        EXPECT_EQ(no_device_message(links::shop_url()), no_device_key(c.shop));
        EXPECT_EQ(unsupported_protocol_message(links::download_url()), unsupported_protocol_key(c.download));
        EXPECT_EQ(tr("MainWindow", no_device_key(c.shop)),
                  "未检测到设备，请连接支持 Nolt 固件的键盘。<br><br>没有键盘？购买键盘！<a href=\"" +
                      c.shop + "\">点击购买</a>。");
        EXPECT_EQ(tr("MainWindow", unsupported_protocol_key(c.download)),
                  "不支持的协议版本！\n请从 " + c.download + " 下载最新版 Nolt");
        set_language("en");
        EXPECT_EQ(tr("MainWindow", no_device_key(c.shop)), no_device_key(c.shop));
    }
}

TEST_F(I18nTest, QtsOwnDialogsSpeakTheChosenLanguage)
{
    // What a message box's buttons and the file dialog's labels are made of.
    struct Case {
        const char *language;
        const char *cancel;
        const char *yes;
    };
    for (const Case &c : {Case{"zh", "取消", "是(&Y)"}, Case{"en", "Cancel", "&Yes"}}) {
        SCOPED_TRACE(c.language);
        store_language(c.language);
        ASSERT_TRUE(install_qt_translations(QStringLiteral("/nonexistent")));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString::fromUtf8(c.yes));
    }
}

} // namespace
