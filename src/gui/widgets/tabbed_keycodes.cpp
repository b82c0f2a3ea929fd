#include "gui/widgets/tabbed_keycodes.h"

#include "core/kle/kle_serial.h"
#include "gui/i18n.h"
#include "gui/widgets/palette_boards.h"

#include <QScrollBar>
#include <QVBoxLayout>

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
}

void AlternativeDisplay::recreate_buttons(KeycodeFilter filter)
{
    for (SquareButton *button : buttons) {
        key_layout->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    buttons.clear();

    const KeycodeList &list = live_keycodes ? *live_keycodes : keycodes;
    for (const KeycodePtr &keycode : list) {
        if (keycode->hidden() || (filter && !filter(keycode->qmk_id())))
            continue;
        auto *button = new SquareButton(this);
        button->setRelSize(KEYCODE_BTN_RATIO);
        button->setToolTip(tooltip_of(keycode->qmk_id()));
        button->keycode = keycode;
        connect(button, &QPushButton::clicked, this,
                [this, id = QString::fromStdString(keycode->qmk_id())] { emit keycode_changed(id); });
        key_layout->addWidget(button);
        buttons.push_back(button);
    }
    relabel_buttons();
}

void AlternativeDisplay::relabel_buttons()
{
    KeycodeDisplay::relabel_buttons(buttons);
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

void Tab::recreate_buttons(KeycodeFilter filter)
{
    for (AlternativeDisplay *alternative : alternatives)
        alternative->recreate_buttons(filter);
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
    for (AlternativeDisplay *alternative : alternatives)
        alternative->hide();
    const int available = width() - verticalScrollBar()->width();
    for (AlternativeDisplay *alternative : alternatives) {
        if (alternative->required_width() < available) {
            alternative->show();
            return;
        }
    }
    // Narrower than a scroll bar: the last alternative needs no width at all.
    if (!alternatives.empty())
        alternatives.back()->show();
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

    // The tab objects live on; only their places in the tab bar change.
    labelled_revision = KeycodeDisplay::revision();
    clear();
    for (Tab *tab : tabs) {
        tab->recreate_buttons(keycode_filter);
        if (!tab->has_buttons()) {
            tab->hide();
            continue;
        }
        addTab(tab, nolt::tr("TabbedKeycodes", tab->label));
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

TabbedKeycodes::TabbedKeycodes(QWidget *parent)
    : QWidget(parent), all_keycodes(new FilteredTabbedKeycodes(this, keycode_filter_any)),
      basic_keycodes(new FilteredTabbedKeycodes(this, keycode_filter_masked))
{
    for (FilteredTabbedKeycodes *set : {all_keycodes, basic_keycodes}) {
        connect(set, &FilteredTabbedKeycodes::keycode_changed, this, &TabbedKeycodes::keycode_changed);
        connect(set, &FilteredTabbedKeycodes::anykey, this, &TabbedKeycodes::anykey);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(all_keycodes);
    layout->addWidget(basic_keycodes);
    set_keycode_filter(keycode_filter_any);
}

TabbedKeycodes::~TabbedKeycodes()
{
    if (tray == this)
        tray = nullptr;
}

void TabbedKeycodes::set_keycode_filter(KeycodeFilter filter)
{
    const bool basic = filter == keycode_filter_masked;
    all_keycodes->setVisible(!basic);
    basic_keycodes->setVisible(basic);
}

void TabbedKeycodes::recreate_keycode_buttons()
{
    all_keycodes->recreate_keycode_buttons();
    basic_keycodes->recreate_keycode_buttons();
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
