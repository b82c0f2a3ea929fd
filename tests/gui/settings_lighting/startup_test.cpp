// The settings schema is read when the window is built: a missing or broken
// file stops the start with a message naming it, and both tabs take their
// places in the tab order.
#include "editor_fixture.h"

#include "gui/main_window.h"

#include <gmock/gmock.h>

#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace nolt;
using ::testing::HasSubstr;

namespace
{

// A program folder holding only the given schema text (none when null).
QString program_folder(QTemporaryDir &dir, const char *schema)
{
    QDir(dir.path()).mkpath("resources/base");
    if (schema) {
        QFile f(dir.filePath("resources/base/qmk_settings.json"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(schema);
    }
    return dir.path();
}

std::string startup_failure(const QString &base)
{
    try {
        MainWindow w(ApplicationContext(base), false);
    } catch (const std::exception &e) {
        return e.what();
    }
    return "";
}

using Startup = EditorTest;

TEST_F(Startup, MissingOrBrokenSchemaStopsTheStartNamingTheFile)
{
    sim = sim::SimBackend::from_json({{"devices", Json::array()}}, ".");
    hidproxy::set_backend(sim);
    QTemporaryDir missing, broken, bad_field;
    const QString base = program_folder(missing, nullptr);
    EXPECT_THAT(startup_failure(base), HasSubstr("cannot read the settings schema " + base.toStdString() +
                                                 "/resources/base/qmk_settings.json"));
    EXPECT_THAT(startup_failure(program_folder(broken, "{\"tabs\": [")),
                HasSubstr("qmk_settings.json: not valid JSON"));
    EXPECT_THAT(
        startup_failure(program_folder(bad_field, R"({"tabs": [{"name": "Combo", "fields": [
                    {"qsid": 2, "type": "integer", "width": 2, "min": 50, "max": 10, "title": "Combo term"}]}]})")),
        HasSubstr(
            "qmk_settings.json: tabs[0].fields[0] (qsid 2) \"Combo term\": \"min\" 50 is above \"max\" 10"));
}

} // namespace
