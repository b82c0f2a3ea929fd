// The layout options editor: packing the choices into the options word and
// back, the controls it builds, and every real definition with options.
#include "core/protocol/keyboard_test_access.h"
#include "editor_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

#include <filesystem>
#include <fstream>

using namespace nolt;
namespace fs = std::filesystem;

namespace
{

// A keyboard image filled from a definition without talking to a device.
struct DefinedKeyboard : Keyboard {
    DefinedKeyboard() : Keyboard(nullptr) {}
    using Keyboard::apply_definition;
};

// A keyboard device whose image has these labels and this options word.
std::shared_ptr<NoltKeyboard> device_with(const Json &labels, int64_t options)
{
    auto dev = std::make_shared<NoltKeyboard>(DeviceDesc{});
    auto kb = std::make_shared<DefinedKeyboard>();
    KeyboardTestAccess::set_layout_labels(*kb, labels);
    KeyboardTestAccess::image(*kb).layout_options = options;
    dev->keyboard = kb;
    return dev;
}

struct LayoutEditorTest : ::testing::Test {
    LayoutEditor *editor = new LayoutEditor();
    QWidget *host = editor; // owns the editor
    ~LayoutEditorTest() override { delete host; }

    std::vector<int> choices() const
    {
        std::vector<int> v;
        for (size_t i = 0; i < editor->choices.size(); ++i)
            v.push_back(editor->get_choice(static_cast<int>(i)));
        return v;
    }
};

const Json YES_NO = "Split Backspace";
const Json THREE = Json::array({"Enter", "ANSI", "ISO", "Big"});
const Json FIVE = Json::array({"Bottom", "a", "b", "c", "d", "e"});
const Json SINGLE = Json::array({"Only", "one"});

} // namespace

TEST_F(LayoutEditorTest, UnpacksTheStoredWordAndPacksItBack)
{
    struct Case {
        const char *what;
        Json labels;
        int64_t stored;
        std::vector<int> shown;
        uint32_t packed;
    } cases[] = {
        {"one yes/no option set", Json::array({YES_NO}), 1, {1}, 1},
        {"5 variants in 3 bits", Json::array({FIVE}), 4, {4}, 4},
        {"yes/no, 3 variants, yes/no", Json::array({YES_NO, THREE, YES_NO}), 10, {1, 1, 0}, 10},
        {"high bits ignored", Json::array({YES_NO, THREE, YES_NO}), 0xFFFFFFF0, {0, 0, 0}, 0},
        {"single variant takes one bit", Json::array({YES_NO, SINGLE}), 2, {1, 0}, 2},
        {"bits naming no variant fall back to 0", Json::array({THREE, YES_NO}), 0b111, {0, 1}, 1},
        {"a single variant's stray bit too", Json::array({YES_NO, SINGLE}), 1, {0, 0}, 0},
        {"more bits than the word holds",
         Json::array({FIVE, FIVE, FIVE, FIVE, FIVE, FIVE, FIVE, FIVE, FIVE, FIVE, FIVE, YES_NO}),
         0b101,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1},
         0b101},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        editor->rebuild(device_with(c.labels, c.stored));
        ASSERT_TRUE(editor->valid());
        EXPECT_EQ(choices(), c.shown);
        EXPECT_EQ(editor->pack(), c.packed);
    }
    EXPECT_EQ(editor->get_choice(-1), 0);
    EXPECT_EQ(editor->get_choice(99), 0); // a layout key naming an option the labels lack
}

TEST_F(LayoutEditorTest, BitStringsOfEachChoice)
{
    editor->rebuild(
        device_with(Json::array({YES_NO, THREE, FIVE, SINGLE, Json::array({"Two", "a", "b"})}), 0));
    std::vector<size_t> widths;
    for (auto &c : editor->choices)
        widths.push_back(c->pack().size());
    EXPECT_EQ(widths, (std::vector<size_t>{1, 2, 3, 1, 1}));
    editor->choices[2]->change(4);
    EXPECT_EQ(editor->choices[2]->pack(), "100");
    EXPECT_EQ(editor->pack(), 4u << 2);
}

TEST_F(LayoutEditorTest, ControlsShowTheLabelsAndReportUserChangesOnly)
{
    QSignalSpy spy(editor, &LayoutEditor::changed);
    editor->rebuild(device_with(Json::array({YES_NO, THREE}), 0b101));
    EXPECT_TRUE(spy.isEmpty()); // the rebuild reports nothing
    auto *yes_no = dynamic_cast<BooleanChoice *>(editor->choices[0].get());
    auto *select = dynamic_cast<SelectChoice *>(editor->choices[1].get());
    ASSERT_TRUE(yes_no && select);
    EXPECT_EQ(yes_no->label->text(), "Split Backspace");
    EXPECT_TRUE(yes_no->widget->isChecked());
    EXPECT_EQ(select->label->text(), "Enter");
    EXPECT_EQ(select->widget->count(), 3);
    EXPECT_EQ(select->widget->currentText(), "ISO");

    yes_no->widget->click();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(editor->pack(), 0b001u);
    select->widget->setCurrentIndex(2);
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(editor->pack(), 0b010u);

    // A new keyboard replaces the controls.
    editor->rebuild(device_with(Json::array({FIVE}), 3));
    EXPECT_EQ(editor->choices.size(), 1u);
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(LayoutEditorTest, NoLabelsNoTab)
{
    for (const Json &labels : {Json(), Json::array()}) {
        auto dev = device_with(labels, -1);
        if (labels.is_null())
            KeyboardTestAccess::set_layout_labels(*dev->keyboard, std::nullopt);
        editor->rebuild(dev);
        EXPECT_FALSE(editor->valid());
    }
    editor->rebuild(std::make_shared<NoltBootloader>(DeviceDesc{}));
    EXPECT_FALSE(editor->valid());
    EXPECT_EQ(editor->pack(), 0u);
}

// A keyboard without options keeps its word at -1 and is never written to.
TEST_F(SimEditors, KeyboardWithoutOptionsIsNotWritten)
{
    start({{"definition", "../defs/demo40.json"}});
    EXPECT_FALSE(layout->valid());
    EXPECT_EQ(kb().image().layout_options, -1);
    rebuild(device);
    keymap->on_layout_changed();
    EXPECT_EQ(requests({CMD_VIA_SET_KEYBOARD_VALUE}), 0u);
}

// The rebuild order of the window makes the keymap editor's first write a no-op.
TEST_F(SimEditors, RebuildWritesNothingForTheKeyboardsOwnChoices)
{
    start({{"layout_options", 0b101}});
    rebuild(device);
    EXPECT_TRUE(sim->exchanges().empty());
    EXPECT_EQ(layout->pack(), 0b101u);
}

TEST(LayoutEditorCorpus, EveryDefinitionWithOptionsBuildsRoundTripsAndLaysOutItsLastVariants)
{
    const std::string root = std::string(NOLT_CORPUS) + "/via";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no corpus at " << root;
    reset_keycodes();
    auto *editor = new LayoutEditor();
    std::unique_ptr<QWidget> host(editor);
    int checked = 0;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json")
            continue;
        Json def;
        try {
            std::ifstream in(entry.path());
            def = Json::parse(in);
        } catch (const Json::exception &) {
            continue;
        }
        if (!def.is_object() || !def.contains("layouts") || !def["layouts"].is_object())
            continue;
        const Json labels = def["layouts"].value("labels", Json());
        if (!labels.is_array() || labels.empty())
            continue;
        auto dev = std::make_shared<NoltKeyboard>(DeviceDesc{});
        auto kb = std::make_shared<DefinedKeyboard>();
        try {
            kb->apply_definition(def);
        } catch (const std::exception &) {
            continue; // refused at loading already
        }
        SCOPED_TRACE(entry.path().string());
        KeyboardTestAccess::image(*kb).layout_options = 0;
        dev->keyboard = kb;
        editor->rebuild(dev);
        ASSERT_TRUE(editor->valid());
        ASSERT_EQ(editor->choices.size(), labels.size());
        EXPECT_EQ(editor->pack(), 0u);

        // Every option on its last variant: the word round-trips and the preview lays out.
        for (size_t i = 0; i < editor->choices.size(); ++i) {
            auto *select = dynamic_cast<SelectChoice *>(editor->choices[i].get());
            editor->choices[i]->change(select ? std::max<int>(0, int(select->options.size()) - 1) : 1);
        }
        const uint32_t last = editor->pack();
        editor->unpack(0);
        editor->unpack(last);
        EXPECT_EQ(editor->pack(), last);
        EXPECT_NO_THROW(editor->update_preview());
        EXPECT_FALSE(editor->preview->widgets.empty());
        ++checked;
    }
    RecordProperty("definitions", checked);
    EXPECT_GT(checked, 500);
}
