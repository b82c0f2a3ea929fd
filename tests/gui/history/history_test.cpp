// The configuration history in the window, each test with a data folder of
// its own: a completed load is kept and a failed one is not, a restore keeps
// what it replaces, the dialog lists the snapshots with what differs and puts
// one back, and a history that cannot be written is one warning.
#include "core/protocol/config_history.h"
#include "core/protocol/keyboard_comm.h"
#include "gui/config_history_dialog.h"
#include "gui/config_snapshots.h"
#include "gui/main_window.h"
#include "gui/menus/window_fixture.h"
#include "gui/prompts.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace nolt;
using namespace nolt::test;

namespace
{

class WindowHistory : public WindowFixture
{
  public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        previous_data_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        snapshots::reset();
    }
    void TearDown() override
    {
        WindowFixture::TearDown();
        qputenv("XDG_DATA_HOME", previous_data_);
        snapshots::reset();
    }
    std::shared_ptr<Keyboard> shown() { return window->session->shown_keyboard(); }

    QTemporaryDir data;

  private:
    QByteArray previous_data_;
};

TEST_F(WindowHistory, ACompletedLoadIsKeptAndAFailedOneIsNot)
{
    struct Case {
        const char *what;
        Json faults;
        size_t kept;
    };
    const Case cases[] = {
        {"a completed load", Json::object(), 1},
        {"a keyboard that leaves part way through its load", {{"vanish_after", 12}}, 0},
    };
    for (const Case &c : cases) {
        std::filesystem::remove_all(data.path().toStdString() + "/Nolt");
        Json kb = sixty_knob();
        kb["faults"] = c.faults;
        start({kb});
        EXPECT_EQ(ConfigHistory().list().size(), c.kept) << c.what;
    }
}

TEST_F(WindowHistory, ARestoreKeepsWhatItReplacesAndTheDialogPutsItBack)
{
    set_language("en");
    start({sixty_knob()});
    shown()->set_key(0, 0, 1, "KC_Z"); // an edit of the user's, after the load
    const std::string edited = snapshot_text(*shown());
    Json file = Json::parse(shown()->save_layout());
    file["layout"][0][0][2] = "KC_X";
    const std::string path = data.path().toStdString() + "/other.nlt";
    std::ofstream(path) << file.dump();
    window->load_layout_file(QString::fromStdString(path));

    const auto kept = ConfigHistory().list();
    ASSERT_EQ(kept.size(), 2u);
    std::ifstream in(kept[0].file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), edited) << "the configuration it replaced";

    window->on_config_history();
    ConfigHistoryDialog *dlg = window->config_history_dlg;
    ASSERT_NE(dlg, nullptr);
    ASSERT_EQ(dlg->list->topLevelItemCount(), 2);
    EXPECT_EQ(dlg->list->topLevelItem(0)->text(1), "keys 1");
    EXPECT_EQ(dlg->list->topLevelItem(1)->text(1), "keys 2");

    QStringList asked;
    prompts().ask = [&](const QString &q) {
        asked << q;
        return true;
    };
    dlg->list->setCurrentItem(dlg->list->topLevelItem(0));
    dlg->restore_selected();
    settle();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("Restore this snapshot?")) << asked[0].toStdString();
    EXPECT_EQ(snapshot_text(*shown()), edited);
    ASSERT_NE(dlg->report_box, nullptr);
    EXPECT_EQ(dlg->list->topLevelItem(1)->text(1), "the same") << "listed afresh after the restore";
    EXPECT_EQ(dlg->list->topLevelItemCount(), 3) << "the restore kept the configuration it replaced too";

    // Export writes the layout file the snapshot holds: the one the keyboard holds again.
    dlg->list->setCurrentItem(dlg->list->topLevelItem(1));
    const QString exported = data.path() + "/exported.nlt";
    dlg->export_selected(exported);
    std::ifstream ex(exported.toStdString());
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(ex), {}) == shown()->save_layout());

    dlg->clear_history();
    EXPECT_EQ(dlg->list->topLevelItemCount(), 0);
    EXPECT_TRUE(ConfigHistory().list().empty());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(WindowHistory, AnUnwritableHistoryIsOneWarningAndTheKeyboardLoads)
{
    std::filesystem::create_directories(data.path().toStdString() + "/Nolt");
    std::ofstream(data.path().toStdString() + "/Nolt/history") << "in the way";
    start({sixty_knob(), sixty_knob()});
    choose(1);
    choose(0);
    ASSERT_NE(shown(), nullptr);
    int history_warnings = 0;
    for (const QString &w : warnings)
        history_warnings += w.contains(QStringLiteral("配置历史")) ? 1 : 0;
    EXPECT_EQ(history_warnings, 1) << warnings.join("\n").toStdString();
}

} // namespace
