#include "core/device/fake_hid.h"
#include "core/device/util.h"
#include "core/error.h"
#include "core/log.h"
#include "gui/app_context.h"
#include "gui/application.h"
#include "gui/autorefresh.h"
#include "gui/i18n.h"
#include "gui/main_window.h"
#include "gui/prompts.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace nolt;
using namespace nolt::test;

namespace
{

DeviceDesc keyboard(const std::string &path, const std::string &product)
{
    DeviceDesc d;
    d.path = path;
    d.manufacturer_string = "Lumo";
    d.product_string = product;
    d.serial_number = NOLT_SERIAL_NUMBER_MAGIC;
    d.usage_page = 0xFF60;
    d.usage = 0x61;
    return d;
}

ApplicationContext context()
{
    return ApplicationContext(QCoreApplication::applicationDirPath());
}

void clear_settings()
{
    QSettings("Nolt", "Nolt").clear();
}

} // namespace

TEST(MainWindow, StartsOnTheNoDevicePage)
{
    clear_settings();
    ScopedFakeBackend fake;
    MainWindow w(context(), false);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Nolt 中文版@Lumo v1.0.0"));
    EXPECT_EQ(w.size(), QSize(1024, 768));
    EXPECT_FALSE(w.no_device_page->isHidden());
    EXPECT_TRUE(w.tabs->isHidden());
    EXPECT_EQ(w.combobox_devices->count(), 0);
    EXPECT_TRUE(w.tray_keycodes->isHidden());
    EXPECT_EQ(w.btn_experience_virtual->text(), QString::fromUtf8("体验虚拟键盘"));
    EXPECT_FALSE(w.btn_experience_virtual->isHidden()); // the built-in virtual keyboard is offered
    EXPECT_TRUE(w.lbl_no_devices->text().contains("<a href=\""));
}

TEST(MainWindow, DevicesFillTheChooserAndTheFirstIsOpened)
{
    clear_settings();
    ScopedFakeBackend fake;
    fake.backend->descs = {keyboard("a", "One"), keyboard("b", "Two")};
    MainWindow w(context(), false);
    ASSERT_EQ(w.combobox_devices->count(), 2);
    EXPECT_EQ(w.combobox_devices->itemText(1), "Lumo Two");
    EXPECT_TRUE(w.no_device_page->isHidden());
    EXPECT_FALSE(w.tabs->isHidden());
    ASSERT_NE(w.session->autorefresh->current_device, nullptr);
    EXPECT_EQ(w.session->autorefresh->current_device->desc.path, "a");
    EXPECT_NE(w.session->autorefresh->current_device->dev, nullptr);

    // A refill alone never opens a device, and keeps the current entry.
    w.combobox_devices->setCurrentIndex(1);
    const auto selected = w.session->autorefresh->current_device;
    EXPECT_EQ(selected->desc.path, "b");
    fake.backend->descs = {keyboard("b", "Two"), keyboard("c", "Three")};
    w.session->autorefresh->update();                            // "b" still there: changed is false
    EXPECT_EQ(w.session->autorefresh->current_device, selected); // same object, not reopened
    EXPECT_NE(selected->dev, nullptr);
    EXPECT_EQ(w.combobox_devices->currentText(), "Lumo Two");

    // The selected keyboard goes while another stays: the first remaining one is opened.
    fake.backend->descs = {keyboard("c", "Three")};
    w.session->autorefresh->update();
    EXPECT_EQ(w.session->autorefresh->current_device->desc.path, "c");
    EXPECT_NE(w.session->autorefresh->current_device->dev, nullptr);
    EXPECT_EQ(selected->dev, nullptr); // the previous one was closed

    fake.backend->descs.clear();
    w.session->autorefresh->update();
    EXPECT_FALSE(w.no_device_page->isHidden());
    EXPECT_EQ(w.session->autorefresh->current_device, nullptr);
}

TEST(MainWindow, UiLocksNest)
{
    clear_settings();
    ScopedFakeBackend fake;
    MainWindow w(context(), false);
    w.session->lock_ui();
    w.session->lock_ui();
    EXPECT_TRUE(w.session->autorefresh->thread->is_locked());
    w.session->unlock_ui();
    EXPECT_FALSE(w.combobox_devices->isEnabled());
    EXPECT_FALSE(w.btn_refresh_devices->isEnabled());
    EXPECT_TRUE(w.session->autorefresh->thread->is_locked());
    w.session->unlock_ui();
    EXPECT_TRUE(w.combobox_devices->isEnabled());
    EXPECT_TRUE(w.tabs->isEnabled());
    EXPECT_FALSE(w.session->autorefresh->thread->is_locked());
    EXPECT_EQ(w.session->ui_lock_count(), 0);
}

TEST(MainWindow, GeometryIsStoredAndRestoredOnlyWhereItFits)
{
    EXPECT_TRUE(window_fits(QRect(0, 0, 1920, 1080), QPoint(100, 100), QSize(800, 600)));
    EXPECT_FALSE(window_fits(QRect(0, 0, 1920, 1080), QPoint(1500, 100), QSize(800, 600)));
    EXPECT_FALSE(window_fits(QRect(0, 0, 1920, 1080), QPoint(-10, 0), QSize(800, 600)));

    clear_settings();
    ScopedFakeBackend fake;
    const QRect desk = QGuiApplication::primaryScreen()->virtualGeometry();
    {
        QSettings s("Nolt", "Nolt");
        s.setValue("size", QSize(640, 480));
        s.setValue("pos", desk.topLeft() + QPoint(desk.width() + 500, 0)); // a monitor that is gone
    }
    {
        MainWindow w(context(), false);
        EXPECT_EQ(w.size(), QSize(640, 480));
        EXPECT_NE(w.pos(), desk.topLeft() + QPoint(desk.width() + 500, 0));
        w.close();
    }
    QSettings s("Nolt", "Nolt");
    EXPECT_EQ(s.value("size").toSize(), QSize(640, 480));
    EXPECT_TRUE(s.contains("pos"));
    EXPECT_FALSE(s.value("maximized").toBool());
}

TEST(MainWindow, BrokenCachedDefinitionStackIsLoggedAndSetAsideAndStartupGoesOn)
{
    struct Case {
        const char *name;
        QByteArray content;
    };
    const Case cases[] = {
        {"not JSON", "{broken"},
        {"nested 100,000 deep", QByteArray(100000, '[') + QByteArray(100000, ']')},
    };
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(cache);
    const QString path = QDir(cache).filePath("via_keyboards.json");
    std::vector<std::string> warnings;
    log::set_sink([&](log::Level level, const std::string &m) {
        if (level == log::Level::Warning)
            warnings.push_back(m);
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_settings();
        warnings.clear();
        ScopedFakeBackend fake;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        {
            MainWindow w(context(), false);
            EXPECT_EQ(w.session->autorefresh->thread->via_stack_json()["definitions"], Json::object());
        }
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0].rfind("Failed to parse stored via_keyboards.json: ", 0), 0u) << warnings[0];
        // Set aside, so the next start is clean and the file is still there to look at.
        EXPECT_FALSE(QFile::exists(path));
        QFile aside(path + ".bad");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), c.content);
        aside.close();
        warnings.clear();
        {
            MainWindow again(context(), false);
        }
        EXPECT_TRUE(warnings.empty());
    }
    log::set_sink(nullptr);
    QFile::remove(path + ".bad");
}

namespace
{
class Throwing : public QObject
{
  public:
    explicit Throwing(std::function<void()> fault) : fault_(std::move(fault)) {}
    bool event(QEvent *) override
    {
        fault_();
        return true;
    }

  private:
    std::function<void()> fault_;
};
} // namespace

TEST(Application, ErrorsEscapingAnEventHandlerAreReportedAndTheProgramGoesOn)
{
    // Reported in the user's language: by its kind, or as an unexpected error naming its text.
    struct Case {
        std::function<void()> fault;
        const char *reported;
    };
    const Case cases[] = {
        {[] { throw Error(ErrorKind::Communication); }, "与设备通信失败"},
        {[] { throw std::runtime_error("a plain fault"); }, "意外错误：a plain fault"},
        {[] { throw 7; }, "未知错误"},
    };
    const std::string before = get_language();
    set_language("zh");
    for (const Case &c : cases) {
        QStringList reported;
        nolt::prompts().error = [&](const QString &m) { reported << m; };
        Throwing t(c.fault);
        QEvent e(QEvent::User);
        EXPECT_FALSE(QCoreApplication::sendEvent(&t, &e));
        nolt::prompts().error = nullptr;
        EXPECT_EQ(reported, QStringList{QString::fromUtf8(c.reported)});
    }
    set_language(before);
}
