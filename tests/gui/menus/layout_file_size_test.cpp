// A large layout file loaded in the window: read once and in time linear in
// its size, not once per step with every member looked up again.
#include "core/protocol/layout_file.h"
#include "gui/editor/keymap_editor.h"
#include "gui/menus/window_fixture.h"
#include "gui/prompts.h"

#include <QTemporaryDir>

#include <ctime>
#include <fstream>

using namespace nolt;
using namespace nolt::test;

namespace
{

class LayoutFileSize : public WindowFixture
{
  public:
    void TearDown() override
    {
        nolt::prompts().ask = nullptr;
        WindowFixture::TearDown();
    }
};

TEST_F(LayoutFileSize, ALargeFileLoadsInTheWindowInLinearTime)
{
    start({sixty_knob()});
    nolt::prompts().ask = [](const QString &) { return true; };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The keyboard's own file, one key changed, with an object of 200,000
    // members beside what the program reads.
    Keyboard &kb = *window->keymap_editor->keyboard;
    Json doc = Json::parse(kb.save_layout());
    doc["layout"][0][0][0] = "KC_ENTER";
    std::string text = doc.dump();
    text.pop_back();
    text += ", \"extra\": {";
    for (int i = 0; i < 200000; ++i)
        text += (i ? ", \"" : "\"") + std::to_string(i) + "\": " + std::to_string(i);
    text += "}}";
    const QString path = dir.filePath(QStringLiteral("big.nlt"));
    std::ofstream(QFile::encodeName(path).toStdString(), std::ios::binary) << text;

    const std::clock_t start = std::clock();
    window->load_layout_file(path);
    const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    EXPECT_LT(seconds, 5.0) << "looking up every member as it is read takes minutes";
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    EXPECT_EQ(kb.image().layout.at({0, 0, 0}), "KC_ENTER");
}

} // namespace
