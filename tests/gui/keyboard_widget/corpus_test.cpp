// Real keyboard definitions laid out and drawn by the keyboard widget.
#include "gui/themes.h"
#include "gui/widgets/keyboard_widget.h"

#include "layout_keys.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

using namespace nolt;
namespace fs = std::filesystem;

namespace
{

const std::string CORPUS_VIA = std::string(NOLT_CORPUS) + "/via";

// Fixed choices per option; options not listed draw variant 0.
struct FixedChoices : LayoutChoiceSource {
    std::map<int, int> values;
    int get_choice(int index) const override
    {
        auto it = values.find(index);
        return it == values.end() ? 0 : it->second;
    }
};

// The layout of a definition file, or false when it has none the reader accepts.
bool load_layout(const fs::path &file, test::LayoutKeys &out)
{
    Json def;
    try {
        def = test::read_json_file(file.string());
    } catch (const Json::exception &) {
        return false;
    }
    if (!def.is_object() || !def.contains("layouts") || !def["layouts"].is_object())
        return false;
    const Json &rows = def["layouts"].value("keymap", Json());
    if (!rows.is_array())
        return false;
    try {
        out = test::layout_from_rows(rows);
    } catch (const kle::KleError &) {
        return false;
    }
    return true;
}

// Legends the way a keymap shows them: the matrix position, or the encoder's turn.
void label_keys(KeyboardWidget &w)
{
    for (auto *k : w.widgets) {
        if (k->desc.encoder_idx)
            k->setText(k->desc.encoder_dir == 1 ? "Vol+" : "Vol-");
        else if (k->desc.row && k->desc.col)
            k->setText(QString("%1,%2").arg(*k->desc.row).arg(*k->desc.col));
    }
}

TEST(CorpusLayouts, EveryReadableDefinitionIsLaidOutInsideTheWidget)
{
    if (!fs::is_directory(CORPUS_VIA))
        GTEST_SKIP() << "no corpus at " << CORPUS_VIA;

    int laid_out = 0;
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    for (const auto &entry : fs::recursive_directory_iterator(CORPUS_VIA)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json")
            continue;
        test::LayoutKeys layout;
        if (!load_layout(entry.path(), layout))
            continue;
        SCOPED_TRACE(entry.path().string());

        KeyboardWidget w;
        w.set_keys(layout.keys, layout.encoders);
        label_keys(w);
        const QSize size = w.minimumSizeHint();
        ASSERT_GE(size.width(), 10);
        ASSERT_GE(size.height(), 10);
        // Every drawn key lies inside the widget, and the middle of its face
        // (rotated or not) is answered by a key.
        for (const auto *k : w.widgets) {
            const QRectF r = k->polygon.boundingRect();
            ASSERT_TRUE(std::isfinite(r.left()) && std::isfinite(r.bottom()));
            ASSERT_GE(r.left(), 0);
            ASSERT_GE(r.top(), 0);
            ASSERT_LE(r.right(), size.width());
            ASSERT_LE(r.bottom(), size.height());
            const QPointF mid = (k->bbox[0] + k->bbox[2]) / 2;
            ASSERT_NE(w.hit_test(mid.toPoint()).first, nullptr);
        }
        w.resize(size);
        w.render(&canvas);
        ++laid_out;
    }
    RecordProperty("laid_out", laid_out);
    EXPECT_GT(laid_out, 1000);
}

// Pictures of real keyboards for a person to look at: set NOLT_SCREENSHOT_DIR
// to a folder and run this test (under xvfb-run for the platform's own fonts).
struct Shot {
    const char *file;
    const char *name;
    std::map<int, int> choices;
};

TEST(CorpusLayouts, Screenshots)
{
    const QString dir = qEnvironmentVariable("NOLT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "NOLT_SCREENSHOT_DIR not set";
    if (!fs::is_directory(CORPUS_VIA))
        GTEST_SKIP() << "no corpus at " << CORPUS_VIA;
    QDir().mkpath(dir);
    Theme::set_theme("Dark");

    const std::vector<Shot> shots = {
        {"4pplet/perk60_iso.json", "iso60", {}},
        {"ergodox_ez/ergodox_ez.json", "split_rotated", {}},
        {"protozoa/foundation.json", "encoder_and_iso_enter", {{1, 1}, {5, 1}}},
        {"1upkeyboards/1up60rgb/1up60rgb.json", "options_default", {}},
        {"1upkeyboards/1up60rgb/1up60rgb.json", "options_chosen", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 2}}},
        {"kbdfans/kbdpad_mk2/kbdpad_mk2.json", "numpad", {}},
    };
    for (const auto &shot : shots) {
        test::LayoutKeys layout;
        ASSERT_TRUE(load_layout(CORPUS_VIA + "/" + shot.file, layout)) << shot.file;
        FixedChoices choices;
        choices.values = shot.choices;
        KeyboardWidget w(&choices);
        w.set_keys(layout.keys, layout.encoders);
        label_keys(w);
        // One wrapping keycode and one selection, as the keymap editor shows them.
        if (w.widgets.size() > 3) {
            auto *k = w.widgets[w.widgets.size() / 2];
            k->masked = true;
            k->setText("LSft");
            k->setMaskText("A");
            w.active_key = w.widgets[1];
        }
        w.resize(w.minimumSizeHint());
        const QString path = QString("%1/%2.png").arg(dir, shot.name);
        EXPECT_TRUE(w.grab().save(path)) << path.toStdString();
    }
}

} // namespace
