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

} // namespace
