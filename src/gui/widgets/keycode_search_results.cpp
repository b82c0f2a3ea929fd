#include "gui/widgets/keycode_search_results.h"

#include "core/format.h"
#include "core/keycodes/keycode_search.h"
#include "gui/i18n.h"

#include <QVBoxLayout>

namespace nolt
{

namespace
{
constexpr char CONTEXT[] = "TabbedKeycodes";
}

KeycodeSearchResults::KeycodeSearchResults(QWidget *parent) : QScrollArea(parent)
{
    setObjectName("keycode_search_results");
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    display = new AlternativeDisplay(nullptr, &found_, {}, content);
    note = new QLabel(content);
    note->setObjectName("keycode_search_note");
    note->setWordWrap(true);
    note->hide();
    layout->addWidget(display);
    layout->addWidget(note);
    layout->addStretch(1);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(content);
    connect(display, &AlternativeDisplay::keycode_changed, this, &KeycodeSearchResults::keycode_changed);
    KeycodeDisplay::notify_keymap_override(this);
}

KeycodeSearchResults::~KeycodeSearchResults()
{
    KeycodeDisplay::unregister_keymap_override(this);
}

void KeycodeSearchResults::search(const QString &query, KeycodeFilter filter)
{
    query_ = query;
    filter_ = filter;
    found_.clear();
    total_ = 0;
    for (const KeycodeMatch &m :
         search_keycodes(current_keycode_set(), query.toStdString(), &KeycodeDisplay::keymap_override())) {
        if (filter && !filter(m.keycode->qmk_id()))
            continue;
        ++total_;
        if (static_cast<int>(found_.size()) < MAX_SHOWN)
            found_.push_back(m.keycode);
    }
    display->recreate_buttons(filter);

    QString text;
    if (query.trimmed().isEmpty())
        text.clear();
    else if (total_ == 0)
        text = nolt::tr(CONTEXT, "No keycode matches");
    else if (total_ > MAX_SHOWN)
        text = QString::fromStdString(
            format(nolt::tr(CONTEXT, "{} more keycodes match; type more to narrow the search").toStdString(),
                   total_ - MAX_SHOWN));
    if (note->text() != text)
        note->setText(text);
    note->setVisible(!text.isEmpty());
}

void KeycodeSearchResults::refresh()
{
    if (!query_.isEmpty())
        search(query_, filter_);
}

void KeycodeSearchResults::on_keymap_override()
{
    // Registering asks for labels at once, before anything was searched.
    refresh();
}

KeycodePtr KeycodeSearchResults::first() const
{
    return found_.empty() ? nullptr : found_.front();
}

} // namespace nolt
