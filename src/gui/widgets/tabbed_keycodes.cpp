#include "gui/widgets/tabbed_keycodes.h"

#include "core/kle/kle_serial.h"
#include "gui/i18n.h"
#include "gui/keycode_display.h"
#include "gui/widgets/keycode_search_results.h"
#include "gui/widgets/palette_boards.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace nolt
{

namespace
{

const char ANY_TITLE[] = "Any";

int quarter_units(double v)
{
    // Rounds half to even, like the board positions' other roundings.
    return static_cast<int>(std::nearbyint(v * 4));
}

KeycodeList join(std::initializer_list<const KeycodeList *> lists)
{
    KeycodeList out;
    for (const KeycodeList *list : lists)
        out.insert(out.end(), list->begin(), list->end());
    return out;
}

QString tooltip_of(const std::string &qmk_id)
{
    return QString::fromStdString(Keycode::tooltip(qmk_id).value_or(""));
}

} // namespace

bool keycode_filter_any(const std::string &)
{
    return true;
}

bool keycode_filter_masked(const std::string &keycode)
{
    return Keycode::is_basic(keycode);
}

// --- DisplayKeyboard ---

DisplayKeyboard::DisplayKeyboard(const char *board, QWidget *parent)
    : QWidget(parent), grid(new QGridLayout(this))
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    grid->setContentsMargins(0, 0, 0, 0);
    // One grid cell is a quarter key unit; a key spans four of them.
    grid->setSpacing(0);

    const kle::Keyboard keyboard = kle::Serial::deserialize(Json::parse(board));
    int columns = 0, rows = 0;
    for (const kle::Key &key : keyboard.keys) {
        const std::string qmk_id = key.label(0);
        const KeycodePtr record = Keycode::find_by_qmk_id(qmk_id);
        if (!record)
            throw std::runtime_error("palette board names an unknown keycode " + qmk_id);
        auto *button = new SquareButton(this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setRelSize(KEYCODE_BTN_RATIO);
        button->setContentsMargins(0, 0, 0, 0);
        button->setToolTip(tooltip_of(qmk_id));
        button->keycode = record; // labelled below, under the national layout in force
        connect(button, &QPushButton::clicked, this,
                [this, id = QString::fromStdString(record->qmk_id())] { emit keycode_changed(id); });
        const int row = quarter_units(key.y), col = quarter_units(key.x);
        const int row_span = quarter_units(key.height), col_span = quarter_units(key.width);
        grid->addWidget(button, row, col, row_span, col_span);
        buttons.push_back(button);
        rows = std::max(rows, row + row_span);
        columns = std::max(columns, col + col_span);
    }
    // Every cell keeps its quarter of a key, so the gaps between key blocks stay visible.
    const int quarter =
        std::max(1, static_cast<int>(std::nearbyint(fontMetrics().height() * KEYCODE_BTN_RATIO / 4)));
    for (int c = 0; c < columns; ++c)
        grid->setColumnMinimumWidth(c, quarter);
    for (int r = 0; r < rows; ++r)
        grid->setRowMinimumHeight(r, quarter);
    relabel_buttons();
}

void DisplayKeyboard::relabel_buttons()
{
    // A board's keys never change, so its labels change only with the national layout.
    if (labelled_revision == KeycodeDisplay::revision())
        return;
    KeycodeDisplay::relabel_buttons(buttons);
    labelled_revision = KeycodeDisplay::revision();
}

// --- AlternativeDisplay ---

AlternativeDisplay::AlternativeDisplay(const char *board, KeycodeList list,
                                       const std::vector<QString> &prefix_buttons, QWidget *parent)
    : QWidget(parent), keycodes(std::move(list))
{
    build(board, prefix_buttons);
}

AlternativeDisplay::AlternativeDisplay(const char *board, const KeycodeList *live,
                                       const std::vector<QString> &prefix_buttons, QWidget *parent)
    : QWidget(parent), live_keycodes(live)
{
    build(board, prefix_buttons);
}

void AlternativeDisplay::build(const char *board, const std::vector<QString> &prefix_buttons)
{
    auto *layout = new QVBoxLayout(this);
    if (board) {
        kb_display = new DisplayKeyboard(board, this);
        connect(kb_display, &DisplayKeyboard::keycode_changed, this, &AlternativeDisplay::keycode_changed);
        layout->addWidget(kb_display, 0, Qt::AlignHCenter);
    }
    key_layout = new FlowLayout();
    layout->addLayout(key_layout);
    for (const QString &title : prefix_buttons) {
        auto *button = new SquareButton(this);
        button->setRelSize(KEYCODE_BTN_RATIO);
        button->setText(nolt::tr("TabbedKeycodes", title));
        connect(button, &QPushButton::clicked, this, [this, title] { emit keycode_changed(title); });
        key_layout->addWidget(button);
    }
    prefix_count = key_layout->count();
}

SquareButton *AlternativeDisplay::make_button()
{
    auto *button = new SquareButton(this);
    button->setRelSize(KEYCODE_BTN_RATIO);
    // A pooled button keeps its id: the record behind it may be a newer one.
    connect(button, &QPushButton::clicked, this,
            [this, button] { emit keycode_changed(QString::fromStdString(button->keycode->qmk_id())); });
    return button;
}

void AlternativeDisplay::recreate_buttons(KeycodeFilter filter)
{
    ++pass;
    const unsigned revision = KeycodeDisplay::revision();
    const std::string language = get_language();
    const bool relabel_all = revision != labelled_revision || language != labelled_language;

    const KeycodeList &list = live_keycodes ? *live_keycodes : keycodes;
    // The shown keyboard's set says which records it offers.
    const KeycodeSet &offered = selected_keycode_set();
    std::vector<SquareButton *> placed;
    placed.reserve(list.size());
    std::vector<SquareButton *> to_label;
    std::vector<SquareButton *> fresh; // made or brought back by this pass
    for (const KeycodePtr &keycode : list) {
        if (!offered.offers(*keycode) || (filter && !filter(keycode->qmk_id())))
            continue;
        Pooled &slot = pool[keycode->qmk_id()];
        if (slot.pass != pass) {
            slot.pass = pass;
            slot.taken = 0;
        }
        SquareButton *button;
        if (slot.taken < slot.made.size()) {
            button = slot.made[slot.taken];
        } else {
            button = make_button();
            slot.made.push_back(button);
        }
        ++slot.taken;
        if (button->keycode != keycode) {
            // A keyboard load makes new records for ids it had before; the label
            // and tooltip change only when the record's own ones do.
            const bool relabel = button->keycode && button->keycode->label() != keycode->label();
            button->keycode = keycode;
            const QString tooltip = tooltip_of(keycode->qmk_id());
            if (button->toolTip() != tooltip)
                button->setToolTip(tooltip);
            if (relabel && !relabel_all)
                to_label.push_back(button);
        }
        placed.push_back(button);
    }

    if (placed != buttons) {
        // Shown buttons that no longer belong leave the list; the rest are put in order.
        std::vector<SquareButton *> sorted_placed = placed;
        std::sort(sorted_placed.begin(), sorted_placed.end());
        for (SquareButton *button : buttons) {
            if (!std::binary_search(sorted_placed.begin(), sorted_placed.end(), button))
                button->hide();
        }
        std::vector<SquareButton *> sorted_shown = buttons;
        std::sort(sorted_shown.begin(), sorted_shown.end());
        for (SquareButton *button : placed) {
            if (!std::binary_search(sorted_shown.begin(), sorted_shown.end(), button))
                fresh.push_back(button);
        }
        while (QLayoutItem *item = key_layout->takeAt(prefix_count)) {
            // Not laid out any more, so adding it again need not search the layouts for it.
            if (QWidget *w = item->widget())
                w->setAttribute(Qt::WA_LaidOut, false);
            delete item;
        }
        for (SquareButton *button : placed)
            key_layout->addWidget(button);
        key_layout->invalidate();
        for (SquareButton *button : fresh) {
            if (button->isHidden())
                button->show();
        }
        buttons = std::move(placed);
    }

    if (relabel_all) {
        relabel_buttons();
        return;
    }
    // A button coming back may have missed a national layout change while hidden.
    to_label.insert(to_label.end(), fresh.begin(), fresh.end());
    KeycodeDisplay::relabel_buttons(to_label);
    if (kb_display)
        kb_display->relabel_buttons();
}

void AlternativeDisplay::relabel_buttons()
{
    KeycodeDisplay::relabel_buttons(buttons);
    labelled_revision = KeycodeDisplay::revision();
    labelled_language = get_language();
    if (kb_display)
        kb_display->relabel_buttons();
}

int AlternativeDisplay::required_width() const
{
    return kb_display ? kb_display->sizeHint().width() : 0;
}

// --- Tab ---

Tab::Tab(QWidget *parent, const QString &label)
    : QScrollArea(parent), label(label), content(new QWidget(this))
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(content);
}

Tab::Tab(QWidget *parent, const QString &label, const std::vector<Alternative> &list,
         const std::vector<QString> &prefix_buttons)
    : Tab(parent, label)
{
    for (const Alternative &alternative : list)
        add_alternative(new AlternativeDisplay(alternative.board, alternative.keycodes, prefix_buttons));
}

void Tab::add_alternative(AlternativeDisplay *alternative)
{
    content->layout()->addWidget(alternative);
    connect(alternative, &AlternativeDisplay::keycode_changed, this, &Tab::keycode_changed);
    alternatives.push_back(alternative);
}

void Tab::recreate_buttons(KeycodeFilter filter, bool placed)
{
    for (AlternativeDisplay *alternative : alternatives)
        alternative->recreate_buttons(filter);
    // A page in the tab bar is shown and hidden by the tab widget; showing it
    // here would put it over the current one.
    if (!placed || !has_buttons())
        setVisible(has_buttons());
    select_alternative();
}

void Tab::relabel_buttons()
{
    for (AlternativeDisplay *alternative : alternatives)
        alternative->relabel_buttons();
}

bool Tab::has_buttons() const
{
    for (const AlternativeDisplay *alternative : alternatives) {
        if (alternative->has_buttons())
            return true;
    }
    return false;
}

void Tab::select_alternative()
{
    if (alternatives.empty())
        return;
    const int available = width() - verticalScrollBar()->width();
    // Narrower than a scroll bar: the last alternative needs no width at all.
    AlternativeDisplay *chosen = alternatives.back();
    for (AlternativeDisplay *alternative : alternatives) {
        if (alternative->required_width() < available) {
            chosen = alternative;
            break;
        }
    }
    // Only what changes is touched: showing or hiding relays the whole tab out.
    for (AlternativeDisplay *alternative : alternatives) {
        if (alternative != chosen && !alternative->isHidden())
            alternative->hide();
    }
    if (chosen->isHidden()) {
        chosen->show();
        // The page grows with the shown board: lay it out again at its new
        // size, or the board keeps the height the empty page had.
        content->layout()->activate();
        widget()->resize(widget()->width(),
                         std::max(widget()->height(), content->minimumSizeHint().height()));
    }
}

void Tab::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    select_alternative();
}

SimpleTab::SimpleTab(QWidget *parent, const QString &label, const KeycodeList &keycodes) : Tab(parent, label)
{
    add_alternative(new AlternativeDisplay(nullptr, &keycodes));
}

// --- FilteredTabbedKeycodes ---

FilteredTabbedKeycodes::FilteredTabbedKeycodes(QWidget *parent, KeycodeFilter filter)
    : QTabWidget(parent), keycode_filter(filter)
{
    const KeycodeLists &k = keycode_lists();
    const std::vector<QString> any = {ANY_TITLE};
    namespace b = palette_boards;
    tabs = {
        new Tab(this, "Basic",
                {{b::ANSI_100, join({&k.KEYCODES_SPECIAL, &k.KEYCODES_SHIFTED})},
                 {b::ANSI_80, join({&k.KEYCODES_SPECIAL, &k.KEYCODES_BASIC_NUMPAD, &k.KEYCODES_SHIFTED})},
                 {b::ANSI_70, join({&k.KEYCODES_SPECIAL, &k.KEYCODES_BASIC_NUMPAD, &k.KEYCODES_BASIC_NAV,
                                    &k.KEYCODES_SHIFTED})},
                 {nullptr, join({&k.KEYCODES_SPECIAL, &k.KEYCODES_BASIC, &k.KEYCODES_SHIFTED})}},
                any),
        new Tab(this, "ISO/JIS",
                {{b::ISO_100, join({&k.KEYCODES_SPECIAL, &k.KEYCODES_SHIFTED, &k.KEYCODES_ISO_KR})},
                 {b::ISO_80, join({&k.KEYCODES_SPECIAL, &k.KEYCODES_BASIC_NUMPAD, &k.KEYCODES_SHIFTED,
                                   &k.KEYCODES_ISO_KR})},
                 {b::ISO_70, join({&k.KEYCODES_SPECIAL, &k.KEYCODES_BASIC_NUMPAD, &k.KEYCODES_BASIC_NAV,
                                   &k.KEYCODES_SHIFTED, &k.KEYCODES_ISO_KR})},
                 {nullptr, join({&k.KEYCODES_ISO})}},
                any),
        new SimpleTab(this, "Layers", k.KEYCODES_LAYERS),
        new Tab(this, "Quantum",
                {{b::MODS, join({&k.KEYCODES_BOOT, &k.KEYCODES_QUANTUM})},
                 {b::MODS_NARROW, join({&k.KEYCODES_BOOT, &k.KEYCODES_QUANTUM})},
                 {nullptr, join({&k.KEYCODES_BOOT, &k.KEYCODES_MODIFIERS, &k.KEYCODES_QUANTUM})}}),
        new SimpleTab(this, "Backlight", k.KEYCODES_BACKLIGHT),
        new SimpleTab(this, "App, Media and Mouse", k.KEYCODES_MEDIA),
        new SimpleTab(this, "MIDI", k.KEYCODES_MIDI),
        new SimpleTab(this, "Tap Dance", k.KEYCODES_TAP_DANCE),
        new SimpleTab(this, "User", k.KEYCODES_USER),
        new SimpleTab(this, "Macro", k.KEYCODES_MACRO),
    };
    for (Tab *tab : tabs) {
        tab->hide();
        connect(tab, &Tab::keycode_changed, this, &FilteredTabbedKeycodes::on_keycode_changed);
    }
    recreate_keycode_buttons();
    KeycodeDisplay::notify_keymap_override(this);
}

FilteredTabbedKeycodes::~FilteredTabbedKeycodes()
{
    KeycodeDisplay::unregister_keymap_override(this);
}

void FilteredTabbedKeycodes::recreate_keycode_buttons()
{
    std::optional<QString> previous;
    if (auto *current = qobject_cast<Tab *>(currentWidget()))
        previous = current->label;

    labelled_revision = KeycodeDisplay::revision();
    std::vector<std::pair<Tab *, QString>> wanted;
    for (Tab *tab : tabs) {
        tab->recreate_buttons(keycode_filter, indexOf(tab) >= 0);
        if (tab->has_buttons())
            wanted.emplace_back(tab, nolt::tr("TabbedKeycodes", tab->label));
    }
    bool same = count() == static_cast<int>(wanted.size());
    for (int i = 0; same && i < count(); ++i)
        same = widget(i) == wanted[static_cast<size_t>(i)].first &&
               tabText(i) == wanted[static_cast<size_t>(i)].second;
    if (same)
        return;

    // The tab objects live on; only their places in the tab bar change.
    clear();
    for (const auto &[tab, title] : wanted) {
        addTab(tab, title);
        if (previous && tab->label == *previous)
            setCurrentWidget(tab);
    }
}

void FilteredTabbedKeycodes::on_keymap_override()
{
    // Registering asks for labels at once; the buttons made just before already have them.
    if (labelled_revision == KeycodeDisplay::revision())
        return;
    labelled_revision = KeycodeDisplay::revision();
    for (Tab *tab : tabs)
        tab->relabel_buttons();
}

void FilteredTabbedKeycodes::on_keycode_changed(const QString &code)
{
    if (code == ANY_TITLE)
        emit anykey();
    else
        emit keycode_changed(QString::fromStdString(Keycode::normalize(code.toStdString())));
}

// --- TabbedKeycodes ---

TabbedKeycodes *TabbedKeycodes::tray = nullptr;

TabbedKeycodes::TabbedKeycodes(QWidget *parent, bool deferred)
    : QWidget(parent), search_field(new QLineEdit(this)), sets_layout(new QVBoxLayout)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    search_field->setObjectName("keycode_search");
    search_field->setPlaceholderText(nolt::tr("TabbedKeycodes", "Search keycodes (Ctrl+F)"));
    search_field->setClearButtonEnabled(true);
    search_field->installEventFilter(this);
    connect(search_field, &QLineEdit::textChanged, this, &TabbedKeycodes::on_search_text);
    connect(search_field, &QLineEdit::returnPressed, this, &TabbedKeycodes::choose_first_result);
    layout->addWidget(search_field);
    sets_layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(sets_layout, 1);
    // Only a palette on screen takes the shortcut: the keymap editor's or the tray.
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, &TabbedKeycodes::focus_search);
    connect(find, &QShortcut::activatedAmbiguously, this, &TabbedKeycodes::focus_search);
    if (!deferred) {
        all_keycodes = make_set(keycode_filter_any);
        basic_keycodes = make_set(keycode_filter_masked);
    }
    set_keycode_filter(keycode_filter_any);
}

TabbedKeycodes::~TabbedKeycodes()
{
    if (tray == this)
        tray = nullptr;
}

FilteredTabbedKeycodes *TabbedKeycodes::make_set(KeycodeFilter filter)
{
    auto *set = new FilteredTabbedKeycodes(this, filter);
    connect(set, &FilteredTabbedKeycodes::keycode_changed, this, &TabbedKeycodes::keycode_changed);
    connect(set, &FilteredTabbedKeycodes::anykey, this, &TabbedKeycodes::anykey);
    // The full set stands above the basic-only one, whichever is made first.
    if (filter == keycode_filter_masked)
        sets_layout->addWidget(set);
    else
        sets_layout->insertWidget(0, set);
    return set;
}

void TabbedKeycodes::ensure_built()
{
    if (basic_shown && !basic_keycodes)
        basic_keycodes = make_set(keycode_filter_masked);
    if (!basic_shown && !all_keycodes)
        all_keycodes = make_set(keycode_filter_any);
    set_keycode_filter(basic_shown ? keycode_filter_masked : keycode_filter_any);
}

void TabbedKeycodes::set_keycode_filter(KeycodeFilter filter)
{
    const bool was_basic = basic_shown;
    basic_shown = filter == keycode_filter_masked;
    // A palette not used yet waits; one in use makes the set it is asked for.
    const bool in_use = isVisible() || all_keycodes || basic_keycodes;
    if ((basic_shown ? basic_keycodes : all_keycodes) == nullptr && in_use) {
        ensure_built();
        return;
    }
    if (searching() && was_basic != basic_shown)
        on_search_text(search_field->text());
    show_sets_or_results();
}

bool TabbedKeycodes::searching() const
{
    return !search_field->text().trimmed().isEmpty();
}

void TabbedKeycodes::show_sets_or_results()
{
    const bool found = searching();
    if (search_results)
        search_results->setVisible(found);
    if (all_keycodes)
        all_keycodes->setVisible(!found && !basic_shown);
    if (basic_keycodes)
        basic_keycodes->setVisible(!found && basic_shown);
}

void TabbedKeycodes::on_search_text(const QString &text)
{
    if (searching()) {
        if (!search_results) {
            search_results = new KeycodeSearchResults(this);
            sets_layout->addWidget(search_results);
            connect(search_results, &KeycodeSearchResults::keycode_changed, this, [this](const QString &id) {
                emit keycode_changed(QString::fromStdString(Keycode::normalize(id.toStdString())));
            });
        }
        search_results->search(text, basic_shown ? keycode_filter_masked : nullptr);
    } else if (search_results) {
        search_results->search(QString(), nullptr); // nothing to search again later
    }
    show_sets_or_results();
}

void TabbedKeycodes::choose_first_result()
{
    if (!searching() || !search_results)
        return;
    if (const KeycodePtr first = search_results->first())
        emit keycode_changed(QString::fromStdString(Keycode::normalize(first->qmk_id())));
}

void TabbedKeycodes::focus_search()
{
    search_field->setFocus(Qt::ShortcutFocusReason);
    search_field->selectAll();
}

bool TabbedKeycodes::eventFilter(QObject *watched, QEvent *event)
{
    // Esc empties the field; with the field empty it goes on to the window.
    if (watched == search_field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !search_field->text().isEmpty()) {
        search_field->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TabbedKeycodes::recreate_keycode_buttons()
{
    // A palette hidden on purpose (the closed tray) makes nothing until it is opened.
    const bool closed = isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (!closed)
        ensure_built();
    for (FilteredTabbedKeycodes *set : {all_keycodes, basic_keycodes}) {
        if (set)
            set->recreate_keycode_buttons();
    }
    // What the field finds comes from the keyboard now shown.
    if (search_results)
        search_results->refresh();
}

void TabbedKeycodes::showEvent(QShowEvent *event)
{
    ensure_built();
    QWidget::showEvent(event);
}

void TabbedKeycodes::make_tray()
{
    is_tray = true;
    tray = this;
    connect(this, &TabbedKeycodes::keycode_changed, this, [this](const QString &code) {
        if (target)
            target->on_keycode_changed(code);
    });
    connect(this, &TabbedKeycodes::anykey, this, [this] {
        if (target)
            target->on_anykey();
    });
}

void TabbedKeycodes::open_tray(TrayTarget *new_target, KeycodeFilter filter)
{
    if (!tray)
        return;
    tray->set_keycode_filter(filter);
    tray->ensure_built();
    tray->show();
    if (tray->target && tray->target != new_target)
        tray->target->deselect();
    tray->target = new_target;
}

void TabbedKeycodes::close_tray()
{
    if (!tray)
        return;
    if (tray->target)
        tray->target->deselect();
    tray->target = nullptr;
    tray->hide();
}

void TabbedKeycodes::forget_tray_target(TrayTarget *old_target)
{
    if (tray && tray->target == old_target)
        tray->target = nullptr;
}

} // namespace nolt
