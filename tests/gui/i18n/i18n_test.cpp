#include "core/format.h"
#include "gui/i18n.h"
#include "gui/i18n_dict.h"
#include "gui/links.h"
#include "gui/temp_settings.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <optional>

using namespace nolt;

namespace
{

const auto *const g_env = ::testing::AddGlobalTestEnvironment(new TempSettingsEnvironment);

// Every English text the program translates, exactly as callers pass it.
const char *const FIXED_KEYS[] = {
    // Window, menus, file and device commands, lighting and editor controls
    "About",
    "About Nolt...",
    "Backlight Breathing",
    "Backlight Brightness",
    "Disable all",
    "Download VIA definitions",
    "Enable all",
    "Exit",
    "File",
    "Flash",
    "In order to fully apply the theme you should restart the application.",
    "Keyboard layout",
    "Layer",
    "Load dummy JSON...",
    "Load saved layout...",
    "Lock",
    "RGB Brightness",
    "RGB Color",
    "RGB Effect",
    "RGB Speed",
    "Reboot to bootloader",
    "Refresh",
    "Reset",
    "Reset all settings to default values?",
    "Restore current layout after flashing",
    "Revert",
    "Save",
    "Save current layout...",
    "Save layout backup...",
    "Security",
    "Select file...",
    "The layout saved before flashing is kept. Save it to a file, to load it later from the File menu?",
    "Sideload VIA JSON...",
    "Theme",
    "Underglow Brightness",
    "Underglow Color",
    "Underglow Effect",
    "Undo",
    "Unlock",
    "Unlock the keyboard before testing:",
    // Dialog buttons
    "Close",
    "Apply",
    "Cancel",
    "OK",
    // Keycode expression dialog
    "Enter an arbitrary keycode",
    "Enter an expression",
    "Invalid input: {}",
    "Computed value: 0x{:X}",
    "Invalid input",
    // Macro editor
    "Copy",
    "Paste",
    "Stop recording",
    "Append to current",
    "Replace everything",
    "Record macro",
    "Add action",
    "Tap Enter",
    "Open Text Editor...",
    // Editor tab titles
    "Keymap",
    "Layout",
    "Macros",
    "Lighting",
    "Tap Dance",
    "Combos",
    "Key Overrides",
    "Alt Repeat Key",
    "QMK Settings",
    "Matrix tester",
    "Firmware updater",
    // Keycode palette tab titles
    "Basic",
    "Layers",
    "Quantum",
    "Backlight",
    "App, Media and Mouse",
    "User",
    "Macro",
    // Messages, unlock texts, alt-repeat-key and macro texts, about and language menu
    "No devices detected. Connect a Nolt-compatible device and press \"Refresh\"<br>or select \"File\" → "
    "\"Download VIA definitions\" in order to enable support for VIA keyboards.",
    // the unsupported-protocol message, built with the download address
    "An example keyboard UID was detected.\nPlease change your keyboard UID to be unique before you ship!",
    "Could not load {}",
    "Could not load {}:\n{}",
    "Choose another device above, or press \"Refresh\" to try again.",
    // errors of the device layer shown when a keyboard fails to load
    "failed to communicate with the device",
    "unable to open the device",
    "the keyboard's definition is empty",
    "the keyboard's definition does not decompress: {}",
    "the keyboard's definition is not valid JSON: {}",
    "In order to proceed, the keyboard must be set into unlocked mode.\nYou should only perform this "
    "operation on computers that you trust.",
    "To exit this mode, you will need to replug the keyboard\nor select Security->Lock from the menu.",
    "Press and hold the following keys until the progress bar below fills up:",
    "Key {}",
    "Output key",
    "Default to this alt key",
    "Bidirectional",
    "Ignore mod handedness",
    "Enable",
    "Last key",
    "Alt key",
    "Allowed mods",
    "Options",
    "Memory used by macros: {}/{}",
    "About {}...",
    "Language",
    "Language changed. Please restart the application to fully apply.",
    // Further palette tab titles
    "ISO/JIS",
    "MIDI",
    // Tap-dance editor
    "On tap",
    "On hold",
    "On double tap",
    "On tap + hold",
    "Tapping term (ms)",
    "Use <code>TD({})</code> to set up this action in the keymap.",
    // Keycode labels
    "BL\nToggle",
    "BL\nCycle",
    "BL\nBreath",
    "BL On",
    "BL Off",
    "BL +",
    "BL - ",
    "RGB\nToggle",
    "RGB\nMode +",
    "RGB\nMode -",
    "Hue +",
    "Hue -",
    "Sat +",
    "Sat -",
    "Bright +",
    "Bright -",
    "Effect +",
    "Effect -",
    "RGB\nMode P",
    "RGB\nMode B",
    "RGB\nMode R",
    "RGB\nMode SW",
    "RGB\nMode SN",
    "RGB\nMode K",
    "RGB\nMode X",
    "RGB\nMode G",
    "RGB\nMode T",
    "RGBM\nOn",
    "RGBM\nOff",
    "RGBM\nTogg",
    "RGBM\nNext",
    "RGBM\nPrev",
    "RGBM\nHue +",
    "RGBM\nHue -",
    "RGBM\nSat +",
    "RGBM\nSat -",
    "RGBM\nBright +",
    "RGBM\nBright -",
    "RGBM\nSpeed +",
    "RGBM\nSpeed -",
    "Power",
    "Sleep",
    "Wake",
    "Exec",
    "Help",
    "Select",
    "Stop",
    "Again",
    "Cut",
    "Find",
    "Calc",
    "Mail",
    "Media\nPlayer",
    "My\nPC",
    "Browser\nSearch",
    "Browser\nHome",
    "Browser\nBack",
    "Browser\nForward",
    "Browser\nStop",
    "Browser\nRefresh",
    "Browser\nFav.",
    "Bright.\nUp",
    "Bright.\nDown",
    "Media\nPrev",
    "Media\nNext",
    "Mute",
    "Vol -",
    "Vol +",
    "Vol -\nAlt",
    "Vol +\nAlt",
    "Media\nStop",
    "Media\nPlay",
    "Prev\nTrack\n(macOS)",
    "Next\nTrack\n(macOS)",
    "Eject",
    "Mouse\nUp",
    "Mouse\nDown",
    "Mouse\nLeft",
    "Mouse\nRight",
    "Mouse\n1",
    "Mouse\n2",
    "Mouse\n3",
    "Mouse\n4",
    "Mouse\n5",
    "Mouse\nWheel\nUp",
    "Mouse\nWheel\nDown",
    "Mouse\nWheel\nLeft",
    "Mouse\nWheel\nRight",
    "Mouse\nAccel\n0",
    "Mouse\nAccel\n1",
    "Mouse\nAccel\n2",
    "Locking\nCaps",
    "Locking\nNum",
    "Locking\nScroll",
    // Seller pages and messages
    "Buy Keyboard",
    "About Lumo",
    // the no-device message, built with the shop address
    // Firmware settings: group titles, setting titles and descriptions
    "Magic",
    "Grave Escape",
    "Tap-Hold",
    "Auto Shift",
    "Combo",
    "One Shot Keys",
    "Mouse keys",
    "Swap Caps Lock and Left Control",
    "Treat Caps Lock as Control",
    "Swap Left Alt and GUI",
    "Swap Right Alt and GUI",
    "Disable the GUI keys",
    "Swap ` and Escape",
    "Swap \\ and Backspace",
    "Enable N-key rollover",
    "Swap Left Control and GUI",
    "Swap Right Control and GUI",
    "Always send Escape if Alt is pressed",
    "Always send Escape if Control is pressed",
    "Always send Escape if GUI is pressed",
    "Always send Escape if Shift is pressed",
    "Tapping Term",
    "Permissive Hold",
    "Ignore Mod Tap Interrupt",
    "Tapping Force Hold",
    "Retro Tapping",
    "Hold On Other Key Press",
    "Quick Tap Term",
    "Tap Code Delay",
    "Tap Hold Caps Delay",
    "Tapping Toggle",
    "Chordal Hold",
    "Flow Tap",
    "Enable for modifiers",
    "Timeout",
    "Do not Auto Shift special keys",
    "Do not Auto Shift numeric keys",
    "Do not Auto Shift alpha characters",
    "Enable keyrepeat",
    "Disable keyrepeat when timeout is exceeded",
    "Time out period for combos",
    "Tapping this number of times holds the key until tapped once again",
    "Time (in ms) before the one shot key is released",
    "Delay between pressing a movement key and cursor movement",
    "Time between cursor movements in milliseconds",
    "Step size",
    "Maximum cursor speed at which acceleration stops",
    "Time until maximum cursor speed is reached",
    "Delay between pressing a wheel key and wheel movement",
    "Time between wheel movements",
    "Maximum number of scroll steps per scroll action",
    "Time until maximum scroll speed is reached",
    "Enable on layers",
    // Firmware settings and lighting editors
    "This setting could not be read from the keyboard",
    "Nothing was sent: the virtual keyboard has no device to save the lighting to. The changes last until "
    "another device is selected.",
    // Key-override editor
    "Trigger",
    "Trigger mods",
    "Negative mods",
    "Suppressed mods",
    "Replacement",
    "Activate when the trigger key is pressed down",
    "Activate when a necessary modifier is pressed down",
    "Activate when a negative modifier is released",
    "Activate on one modifier",
    "Don't deactivate when another key is pressed down",
    "Don't register the trigger key again after the override is deactivated",

    // Macro editor: text editor messages and the macro recorder
    "Cannot save: {}",
    "Element {}: {}",
    "This is not valid JSON: {}",
    "A macro must be a list of actions, such as [[\"text\", \"hello\"], [\"tap\", \"KC_ENTER\"]].",
    "it is not a list such as [\"tap\", \"KC_A\"]",
    "it does not start with the action's name (text, down, up, tap or delay)",
    "this keyboard cannot wait inside a macro",
    "its value is missing",
    "Could not read {}: {}",
    "{} is too large to open here ({} bytes).",
    "Could not write {}: {}",
    "pkexec was not found; install polkit to record macros on Linux.",
    "The key recorder could not be started: {}",
    "Authentication was cancelled; nothing can be recorded.",
    "Authentication was refused or is not available; nothing can be recorded.",
    "The key recorder stopped unexpectedly.",
    "macro M{}, action {} ({}): {}",
    "action {} ({}): {}",
    "{} action: {}",
    "{} is not a key a macro can press",
    "the keycode {} ({}) cannot be written into a macro",
    "the text holds the character with code 0, which would end the macro",
    "a delay of {} ms is negative",
    "a delay of {} ms is longer than the {} ms a macro can wait",
    "\"{}\" ({}) is not an ASCII character: this keyboard can only type ASCII text",
    "this keyboard can play only basic keys, alone or with modifiers, in a macro: {} is neither",
    "The macro needs more than {} bytes, more than the keyboard's macro memory can hold.",
    "its value must be a text",
    "its value must be a whole number of milliseconds",
    "its item {} is not a keycode name",
    "The keyboard holds bytes in this macro that the editor cannot show exactly. They are kept as they are "
    "unless you change this macro.",

    // Saved layout file
    "Saved keymap belongs to a different keyboard, are you sure you want to continue?",
    "Yes",
    "No",
    "Layout restored",
    "The keyboard already held this layout: nothing was written.",
    "Keys written: {}",
    "Encoder directions written: {}",
    "Layout options written",
    "Macros written",
    "Skipped {}: {}, {}",
    "keys",
    "encoders",
    "layout options",
    "macros",
    "keymap",
    "tap_dance",
    "combo",
    "key_override",
    "alt_repeat_key",
    "settings",
    "positions this keyboard lacks",
    "positions without a key on the saving keyboard",
    "encoders this keyboard lacks",
    "the file holds none",
    "this keyboard has none",
    "beyond the keyboard's macro count",
    "delays in macro M{}",
    "macro M{} (action {})",
    "from M{} on they do not fit: they take {} bytes, the keyboard's macro buffer holds {}",
    "Tap dance entries written: {}",
    "Combos written: {}",
    "Key overrides written: {}",
    "Alt repeat keys written: {}",
    "Settings written: {}",
    "Unknown setting ids skipped: {}",
    "tap dance",
    "combos",
    "key overrides",
    "alt repeat keys",
    "beyond the keyboard's entry count",
    "the offline keyboard has no firmware settings",
    "The restore stopped at the {}: {}\nWritten until then:\n{}",
    "Nothing had been written.",
    "The layout file was not restored:\n{}",
    "Not written {}: {}, {}",
    "Written as KC_NO {}: {}, {}",
    "Nothing was written.",
    "The keyboard did not take the whole layout file.",
    "the keyboard holds something else",
    "the keyboard holds another value",
    "the keyboard's macro buffer holds something else",
    "names this keyboard does not know",
    "macros beyond the keyboard's count",
    "tap dance entries beyond the keyboard's count",
    "layers beyond the keyboard's count",
    "this keyboard has no firmware settings",
    "settings this keyboard does not have",
    "read-back",
    "A firmware update is running. Wait until it ends before closing the window.",
    "The keyboard was unplugged or changed while the dialog was open: nothing was written.",
    "outside the usual range ({} to {})",
    "The keyboard stopped the unlock before it was complete.",
    "The layout was not saved:\n{}",
    "The layout was saved, but these macros hold bytes a layout file cannot keep exactly; they are saved as "
    "close as their actions allow: {}",
};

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

TEST_F(I18nTest, TableHoldsExactlyTheProgramTexts)
{
    QSet<QString> expected;
    for (const char *k : FIXED_KEYS)
        expected.insert(QString::fromUtf8(k));
    expected.insert(unsupported_protocol_key(links::download_url()));
    expected.insert(no_device_key(links::shop_url()));
    ASSERT_EQ(expected.size(), 370) << "the list of keys has a duplicate";
    const auto dict = i18n_dict();
    QSet<QString> actual;
    for (auto it = dict.begin(); it != dict.end(); ++it)
        actual.insert(it.key());
    for (const QString &k : expected - actual)
        ADD_FAILURE() << "missing: " << k.toStdString();
    for (const QString &k : actual - expected)
        ADD_FAILURE() << "not a program text: " << k.toStdString();
    EXPECT_EQ(dict.size(), 370);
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

} // namespace
