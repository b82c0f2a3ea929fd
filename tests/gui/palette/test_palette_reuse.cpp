// A palette that lives across keyboards keeps its buttons; after every switch it
// must show exactly what a palette made fresh for that keyboard shows.
#include "palette_fixture.h"

#include "gui/widgets/tabbed_keycodes.h"

#include <QApplication>
#include <QLayout>

#include <algorithm>
#include <optional>
#include <set>

#include <sstream>
#include <string>
#include <vector>

using namespace nolt;

namespace
{

struct Board {
    const char *name;
    int layers;
    int macros;
    int tap_dances;
    std::optional<std::string> midi;
    std::set<std::string> features;
    int protocol;
    std::optional<Json> custom;
};

void load(const Board &b)
{
    KeycodeKeyboardInfo info;
    info.nolt_protocol = b.protocol;
    info.layers = b.layers;
    info.macro_count = b.macros;
    info.tap_dance_count = b.tap_dances;
    info.midi = b.midi;
    info.supported_features = b.features;
    info.custom_keycodes = b.custom;
    recreate_keyboard_keycodes(info);
}

void describe_button(std::ostringstream &out, const QWidget *w)
{
    out << "  [" << (w->isHidden() ? "hidden" : "shown") << "]";
    if (const auto *b = qobject_cast<const SquareButton *>(w)) {
        out << " " << (b->keycode ? b->keycode->qmk_id() : std::string("-"))
            << " text=" << b->text().toStdString() << " tip=" << b->toolTip().toStdString()
            << " style=" << b->styleSheet().toStdString();
    }
    out << "\n";
}

// Everything a person can see of a tab set: the tab bar, the alternative each
// tab shows when opened, and in every alternative the buttons in layout order
// with their label, tooltip and style. Buttons not in a layout must be hidden.
std::string describe(FilteredTabbedKeycodes &set)
{
    std::ostringstream out;
    const int current = set.currentIndex();
    out << "current=" << set.tabText(current).toStdString() << "\n";
    for (int i = 0; i < set.count(); ++i)
        out << "tab " << set.tabText(i).toStdString() << "\n";
    std::vector<int> chosen;
    for (int i = 0; i < set.count(); ++i) {
        // A tab picks its alternative by its width, which it has once opened.
        set.setCurrentIndex(i);
        QApplication::processEvents();
        Tab *tab = qobject_cast<Tab *>(set.widget(i));
        for (size_t a = 0; a < tab->alternatives.size(); ++a) {
            if (tab->alternatives[a]->isVisibleTo(tab))
                out << "tab " << i << " shows alternative " << a << "\n";
        }
    }
    set.setCurrentIndex(current);
    for (Tab *tab : set.tabs) {
        const bool in_bar = set.indexOf(tab) >= 0;
        out << "== " << tab->label.toStdString() << (in_bar ? "" : " (absent)") << "\n";
        if (!in_bar) {
            if (tab->isVisibleTo(&set))
                out << "  VISIBLE WHILE ABSENT\n";
            continue;
        }
        for (AlternativeDisplay *alternative : tab->alternatives) {
            out << " alternative\n";
            std::vector<const QWidget *> laid_out;
            for (int i = 0; i < alternative->key_layout->count(); ++i) {
                const QWidget *w = alternative->key_layout->itemAt(i)->widget();
                laid_out.push_back(w);
                describe_button(out, w);
            }
            if (alternative->kb_display) {
                for (SquareButton *b : alternative->kb_display->buttons)
                    describe_button(out, b);
            }
            // The list must be the shown buttons, in layout order after the prefix.
            std::vector<const QWidget *> listed(alternative->buttons.begin(), alternative->buttons.end());
            std::vector<const QWidget *> tail(laid_out.end() - static_cast<long>(listed.size()),
                                              laid_out.end());
            if (listed != tail)
                out << "  LIST AND LAYOUT DIFFER\n";
            for (SquareButton *b :
                 alternative->findChildren<SquareButton *>(QString(), Qt::FindDirectChildrenOnly)) {
                if (std::find(laid_out.begin(), laid_out.end(), b) == laid_out.end() && !b->isHidden())
                    out << "  STRAY BUTTON SHOWN " << b->keycode->qmk_id() << "\n";
            }
        }
    }
    return out.str();
}

std::string describe(TabbedKeycodes &palette)
{
    return "all:\n" + describe(*palette.all_keycodes) + "basic:\n" + describe(*palette.basic_keycodes);
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Empty when both descriptions agree, else the first line where they part.
std::string first_difference(const std::string &reused, const std::string &fresh)
{
    const std::vector<std::string> a = lines_of(reused), b = lines_of(fresh);
    std::string section;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string la = i < a.size() ? a[i] : "<end>", lb = i < b.size() ? b[i] : "<end>";
        if (la.rfind("==", 0) == 0)
            section = la;
        if (la != lb)
            return section + " line " + std::to_string(i) + "\n  reused: " + la + "\n  fresh:  " + lb;
    }
    return {};
}

const Json CUSTOM_A = Json::array({Json{{"name", "CK_ONE"}, {"title", "First"}, {"shortName", "One"}},
                                   Json{{"name", "CK_TWO"}, {"title", "Second"}, {"shortName", "Two"}}});
const Json CUSTOM_B = Json::array({Json{{"name", "CK_X"}, {"title", "Other"}, {"shortName", "X"}}});

} // namespace

TEST_F(PaletteTest, ReusedPaletteShowsWhatAFreshOneShows)
{
    // Layer, macro and tap dance counts, MIDI, custom keycodes, features and the
    // generation all differ from one board to the next.
    const std::vector<Board> boards = {
        {"big", 8, 16, 8, "advanced", {"layer_lock", "persistent_default_layer", "caps_word"}, 6, CUSTOM_A},
        {"small", 2, 0, 0, std::nullopt, {}, 6, std::nullopt},
        {"midi basic, custom B", 4, 4, 2, "basic", {"layer_lock"}, 6, CUSTOM_B},
        {"generation 5", 4, 16, 0, std::nullopt, {"layer_lock", "persistent_default_layer"}, 5, std::nullopt},
        {"big again",
         8,
         16,
         8,
         "advanced",
         {"layer_lock", "persistent_default_layer", "caps_word"},
         6,
         CUSTOM_A},
        {"custom B, no MIDI", 3, 1, 1, std::nullopt, {}, 6, CUSTOM_B},
    };
    TabbedKeycodes reused;
    reused.resize(1100, 600);
    reused.show();
    for (int round = 0; round < 2; ++round) {
        for (const Board &b : boards) {
            SCOPED_TRACE(b.name);
            load(b);
            reused.recreate_keycode_buttons();
            TabbedKeycodes fresh;
            fresh.resize(1100, 600);
            fresh.show();
            fresh.all_keycodes->setCurrentIndex(reused.all_keycodes->currentIndex());
            fresh.basic_keycodes->setCurrentIndex(reused.basic_keycodes->currentIndex());
            ASSERT_EQ(first_difference(describe(reused), describe(fresh)), "");
            // The next switch starts from the last tab, which may be one that goes.
            reused.all_keycodes->setCurrentIndex(reused.all_keycodes->count() - 1);
        }
        // The second round runs under another national layout and language, so
        // buttons kept hidden meanwhile must come back with current labels.
        use_layout("German (QWERTZ)");
        set_language("en");
    }
    set_language("zh");
}

// A keycode that disappears and comes back is served by the same button.
TEST_F(PaletteTest, SwitchingKeepsTheButtons)
{
    const Board four{"four", 4, 4, 4, "basic", {}, 6, std::nullopt};
    const Board two{"two", 2, 0, 0, std::nullopt, {}, 6, std::nullopt};
    load(four);
    FilteredTabbedKeycodes set;
    auto all_buttons = [&set] { return set.findChildren<SquareButton *>().size(); };
    const auto made = all_buttons();
    load(two);
    set.recreate_keycode_buttons();
    load(four);
    set.recreate_keycode_buttons();
    EXPECT_EQ(all_buttons(), made);
}
