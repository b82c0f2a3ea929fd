#include "gui/editor/layout_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace nolt
{

namespace
{

// Binary digits of n, most significant first; "0" for 0.
std::string to_binary(uint64_t n)
{
    std::string s;
    do {
        s.insert(s.begin(), static_cast<char>('0' + (n & 1)));
        n >>= 1;
    } while (n);
    return s;
}

uint64_t from_binary(const std::string &bits)
{
    uint64_t n = 0;
    for (char c : bits)
        n = (n << 1) | (c == '1' ? 1 : 0);
    return n;
}

// Digits needed for the numbers 0 .. n-1: the bit length of n-1, at least one.
size_t bits_for(size_t n)
{
    size_t len = 0;
    for (size_t v = n > 0 ? n - 1 : 0; v; v >>= 1)
        ++len;
    return std::max<size_t>(len, 1);
}

} // namespace

void LayoutChoice::dispose(QWidget *w)
{
    // The choice goes away at once, the widget only later: it must not call back.
    QObject::disconnect(w, nullptr, w, nullptr);
    w->hide();
    w->deleteLater();
}

BooleanChoice::BooleanChoice(std::function<void()> cb, QGridLayout *container, const QString &text)
    : LayoutChoice(std::move(cb)), label(new QLabel(text)), widget(new QCheckBox())
{
    const int row = container->rowCount();
    container->addWidget(label, row, 0);
    container->addWidget(widget, row, 1);
    QObject::connect(widget, &QCheckBox::toggled, widget, [this](bool checked) {
        choice = checked;
        this->cb();
    });
}

std::string BooleanChoice::pack() const
{
    return choice ? "1" : "0";
}

void BooleanChoice::unpack(const std::string &bits)
{
    change(bits == "1" ? 1 : 0);
}

void BooleanChoice::change(int number)
{
    choice = number != 0;
    widget->setChecked(choice);
}

void BooleanChoice::delete_widgets()
{
    dispose(label);
    dispose(widget);
}

SelectChoice::SelectChoice(std::function<void()> cb, QGridLayout *container, const QString &text,
                           std::vector<QString> opts)
    : LayoutChoice(std::move(cb)), options(std::move(opts)), label(new QLabel(text)), widget(new QComboBox())
{
    for (const QString &o : options)
        widget->addItem(o);
    const int row = container->rowCount();
    container->addWidget(label, row, 0);
    container->addWidget(widget, row, 1);
    QObject::connect(widget, QOverload<int>::of(&QComboBox::currentIndexChanged), widget, [this](int index) {
        choice = std::max(index, 0);
        this->cb();
    });
}

std::string SelectChoice::pack() const
{
    std::string bits = to_binary(static_cast<uint64_t>(choice));
    const size_t len = bits_for(options.size());
    if (bits.size() < len)
        bits.insert(0, len - bits.size(), '0');
    return bits;
}

void SelectChoice::unpack(const std::string &bits)
{
    const uint64_t n = from_binary(bits);
    // A stored word may name a variant the definition no longer has.
    change(n < options.size() ? static_cast<int>(n) : 0);
}

void SelectChoice::change(int number)
{
    choice = number;
    widget->setCurrentIndex(number);
}

void SelectChoice::delete_widgets()
{
    dispose(label);
    dispose(widget);
}

LayoutEditor::LayoutEditor(QWidget *parent) : BasicEditor(parent)
{
    preview = new KeyboardWidget(this);
    preview->set_enabled(false);
    preview->set_scale(0.7);

    auto *controls = new QWidget();
    controls->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    container = new QGridLayout(controls);

    box()->addStretch();
    auto *preview_row = new QHBoxLayout();
    preview_row->addStretch();
    preview_row->addWidget(preview);
    preview_row->addStretch();
    box()->addLayout(preview_row);
    auto *controls_row = new QHBoxLayout();
    controls_row->addStretch();
    controls_row->addWidget(controls);
    controls_row->addStretch();
    box()->addLayout(controls_row);
    box()->addStretch();
}

LayoutEditor::~LayoutEditor() = default;

bool LayoutEditor::valid()
{
    auto *kb = dynamic_cast<NoltKeyboard *>(device.get());
    if (!kb || !kb->keyboard)
        return false;
    const auto &labels = kb->keyboard->layout_labels;
    return labels && labels->is_array() && !labels->empty();
}

void LayoutEditor::show_edits(const std::vector<Edit> &edits)
{
    if (!keyboard || keyboard->image().layout_options < 0)
        return;
    for (const Edit &e : edits)
        if (std::holds_alternative<LayoutOptionsEdit>(e)) {
            const bool was_blocked = blockSignals(true);
            unpack(static_cast<uint64_t>(keyboard->image().layout_options));
            blockSignals(was_blocked);
            update_preview();
            return;
        }
}

void LayoutEditor::rebuild(std::shared_ptr<NoltDevice> d)
{
    BasicEditor::rebuild(std::move(d));
    if (!valid()) {
        // The controls stay for the widgets that ask for choices, but nothing
        // may reach a keyboard whose device is gone.
        keyboard = nullptr;
        return;
    }
    keyboard = static_cast<NoltKeyboard *>(device.get())->keyboard;

    const bool was_blocked = blockSignals(true);
    for (auto &c : choices)
        c->delete_widgets();
    choices.clear();
    auto cb = [this] { on_changed(); };
    option_set = keyboard->layout_option_set();
    for (const LayoutOption &option : option_set.options()) {
        const QString title = QString::fromStdString(option.title);
        if (option.select) {
            std::vector<QString> names;
            for (const std::string &v : option.variants)
                names.push_back(QString::fromStdString(v));
            choices.push_back(std::make_unique<SelectChoice>(cb, container, title, names));
        } else {
            choices.push_back(std::make_unique<BooleanChoice>(cb, container, title));
        }
    }
    unpack(keyboard->image().layout_options >= 0 ? static_cast<uint64_t>(keyboard->image().layout_options)
                                                 : 0);
    blockSignals(was_blocked);
    update_preview();
}

uint32_t LayoutEditor::pack() const
{
    std::vector<int> numbers;
    for (size_t i = 0; i < choices.size(); ++i)
        numbers.push_back(get_choice(static_cast<int>(i)));
    return option_set.pack(numbers);
}

void LayoutEditor::unpack(uint64_t value)
{
    const std::vector<int> numbers = option_set.unpack(value);
    for (size_t i = 0; i < choices.size() && i < numbers.size(); ++i)
        choices[i]->change(numbers[i]);
}

int LayoutEditor::get_choice(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= choices.size())
        return 0;
    return static_cast<int>(from_binary(choices[static_cast<size_t>(index)]->pack()));
}

void LayoutEditor::update_preview()
{
    if (!keyboard)
        return;
    preview->set_keys(keyboard->keys, keyboard->encoders);
    preview->update_layout();
    preview->update();
    preview->updateGeometry();
}

void LayoutEditor::on_changed()
{
    emit changed();
    // A rebuild (signals blocked) redraws the preview once, at its end.
    if (!signalsBlocked())
        update_preview();
}

} // namespace nolt
