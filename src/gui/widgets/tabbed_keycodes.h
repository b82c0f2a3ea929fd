// The keycode palette: tabs of keycode buttons, the basic keys drawn as a real
// keyboard, and the shared tray that serves the single-key editors.
#pragma once

#include "core/keycodes/keycode.h"
#include "gui/keycode_display.h"
#include "gui/widgets/flow_layout.h"
#include "gui/widgets/square_button.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QString>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace nolt
{

// Palette buttons are squares of this many font heights.
constexpr double KEYCODE_BTN_RATIO = 3;

// Which keycodes a tab set offers.
using KeycodeFilter = bool (*)(const std::string &keycode);
bool keycode_filter_any(const std::string &keycode);
// Basic keycodes only (number below 255): what fits inside a wrapping keycode.
bool keycode_filter_masked(const std::string &keycode);

// A board of keycode buttons laid out like a keyboard, on a grid of quarter key units.
class DisplayKeyboard : public QWidget
{
    Q_OBJECT
  public:
    // Reads a KLE row list whose legends name keycodes; throws std::runtime_error
    // when a legend names no keycode.
    explicit DisplayKeyboard(const char *board, QWidget *parent = nullptr);

    void relabel_buttons();

    std::vector<SquareButton *> buttons;

  signals:
    void keycode_changed(const QString &keycode);

  private:
    QGridLayout *grid;
    unsigned labelled_revision = 0; // the national layout its labels show
};

// One way of showing a tab's keycodes: an optional board above a wrapping list of buttons.
class AlternativeDisplay : public QWidget
{
    Q_OBJECT
  public:
    // A fixed list, taken once.
    AlternativeDisplay(const char *board, KeycodeList keycodes,
                       const std::vector<QString> &prefix_buttons = {}, QWidget *parent = nullptr);
    // A registry list that a keyboard load refills; read again at every regeneration.
    AlternativeDisplay(const char *board, const KeycodeList *live_keycodes,
                       const std::vector<QString> &prefix_buttons = {}, QWidget *parent = nullptr);

    // Brings the list up to date with the keycodes the filter lets through. Buttons
    // live on across keyboards: only those whose keycode comes or goes are shown
    // or hidden, and only those whose label changed are relabelled.
    void recreate_buttons(KeycodeFilter filter);
    void relabel_buttons();
    int required_width() const;
    bool has_buttons() const { return !buttons.empty(); }

    DisplayKeyboard *kb_display = nullptr;
    KeycodeList keycodes;
    const KeycodeList *live_keycodes = nullptr;
    std::vector<SquareButton *> buttons; // the list buttons shown, in order
    FlowLayout *key_layout = nullptr;

  signals:
    void keycode_changed(const QString &keycode);

  private:
    void build(const char *board, const std::vector<QString> &prefix_buttons);
    SquareButton *make_button();

    // Every list button made so far, by keycode id: the nth button of an id
    // serves its nth occurrence in the list. Hidden ones wait for a keyboard
    // that offers their keycode again.
    struct Pooled {
        std::vector<SquareButton *> made;
        size_t taken = 0;  // how many this pass has placed
        unsigned pass = 0; // the pass `taken` counts for
    };
    std::unordered_map<std::string, Pooled> pool;
    unsigned pass = 0;
    int prefix_count = 0;           // buttons before the list ("Any")
    unsigned labelled_revision = 0; // the national layout the shown labels are for
    std::string labelled_language;  // and the language
};

// A tab of the palette: the alternatives in order of preference, the first
// that fits the width shown.
class Tab : public QScrollArea
{
    Q_OBJECT
  public:
    struct Alternative {
        const char *board = nullptr; // none: list only
        KeycodeList keycodes;
    };
    Tab(QWidget *parent, const QString &label, const std::vector<Alternative> &alternatives,
        const std::vector<QString> &prefix_buttons = {});

    // Brings every alternative up to date; a tab left without buttons hides.
    // `placed`: the tab is a page of a tab bar, which shows and hides it.
    void recreate_buttons(KeycodeFilter filter, bool placed = false);
    void relabel_buttons();
    bool has_buttons() const;
    // Shows the first alternative that fits the width, the others hidden.
    void select_alternative();

    QString label; // untranslated title
    std::vector<AlternativeDisplay *> alternatives;

  signals:
    void keycode_changed(const QString &keycode);

  protected:
    explicit Tab(QWidget *parent, const QString &label);
    void add_alternative(AlternativeDisplay *alternative);
    void resizeEvent(QResizeEvent *event) override;

  private:
    QWidget *content;
};

// A tab with one list of the registry and no board.
class SimpleTab : public Tab
{
    Q_OBJECT
  public:
    SimpleTab(QWidget *parent, const QString &label, const KeycodeList &keycodes);
};

// The ten tabs, with the keycodes a filter lets through.
class FilteredTabbedKeycodes : public QTabWidget, public KeymapOverrideClient
{
    Q_OBJECT
  public:
    explicit FilteredTabbedKeycodes(QWidget *parent = nullptr, KeycodeFilter filter = keycode_filter_any);
    ~FilteredTabbedKeycodes() override;

    // Brings every tab's buttons up to date and shows the tabs that have any,
    // keeping the current one; the tab bar is rebuilt only when its tabs change.
    void recreate_keycode_buttons();
    void on_keymap_override() override;

    KeycodeFilter keycode_filter;
    std::vector<Tab *> tabs;

  signals:
    void keycode_changed(const QString &keycode);
    void anykey();

  private:
    void on_keycode_changed(const QString &code);
    unsigned labelled_revision = 0; // the national layout the buttons show
};

// Whatever the tray serves: the single-key editor.
class TrayTarget
{
  public:
    virtual ~TrayTarget() = default;
    virtual void deselect() = 0;
    virtual void on_keycode_changed(const QString &keycode) = 0;
    virtual void on_anykey() = 0;
};

class KeycodeSearchResults;

// A palette: a search field above the full tab set and the basic-only one, one
// of them shown; while the field holds text, what it finds is shown instead.
class TabbedKeycodes : public QWidget
{
    Q_OBJECT
  public:
    // A deferred palette makes its tab sets only when first needed (a keyboard
    // load, a filter, being shown), so a window can appear before its palettes
    // exist; until then all_keycodes and basic_keycodes are null.
    explicit TabbedKeycodes(QWidget *parent = nullptr, bool deferred = false);
    ~TabbedKeycodes() override;

    // keycode_filter_masked shows the basic-only set; anything else the full one.
    void set_keycode_filter(KeycodeFilter filter);
    // Brings the tab sets made so far up to date with the keycode registry; a
    // deferred palette makes its full set now. A set made later is current anyway.
    void recreate_keycode_buttons();
    // Makes the tab sets the current filter shows, if not made yet.
    void ensure_built();

    // Puts the keyboard focus into the search field, its text selected (Ctrl+F).
    void focus_search();

    // Makes this palette the program's one tray.
    void make_tray();
    // Shows the tray for a target; a different previous target is deselected.
    static void open_tray(TrayTarget *target, KeycodeFilter filter = nullptr);
    // Deselects the current target and hides the tray.
    static void close_tray();
    // Drops target without deselecting it, for a target that is going away.
    static void forget_tray_target(TrayTarget *target);
    static TabbedKeycodes *tray;

    TrayTarget *target = nullptr;
    bool is_tray = false;
    FilteredTabbedKeycodes *all_keycodes = nullptr;
    FilteredTabbedKeycodes *basic_keycodes = nullptr;
    QLineEdit *search_field;
    // Made at the first search.
    KeycodeSearchResults *search_results = nullptr;

  signals:
    void keycode_changed(const QString &keycode);
    void anykey();

  protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    FilteredTabbedKeycodes *make_set(KeycodeFilter filter);
    // Searches for the field's text, or shows the tabs again when it is empty.
    void on_search_text(const QString &text);
    // Enter in the field: what a click on the first result does.
    void choose_first_result();
    // Shows either the tab set of the filter or the search results.
    void show_sets_or_results();
    bool searching() const;

    bool basic_shown = false;
    QVBoxLayout *sets_layout;
};

} // namespace nolt
