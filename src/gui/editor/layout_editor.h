// The layout options editor: one control per physical-layout option of the
// keyboard, packed into and unpacked from the keyboard's 32-bit options word,
// and the source every keyboard widget asks which variant of an option to draw.
#pragma once

#include "core/protocol/keyboard_comm.h"
#include "gui/editor/basic_editor.h"
#include "gui/widgets/keyboard_widget.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;

namespace nolt
{

// One option's control; its bit string is its share of the options word.
class LayoutChoice
{
  public:
    explicit LayoutChoice(std::function<void()> cb) : cb(std::move(cb)) {}
    virtual ~LayoutChoice() = default;
    LayoutChoice(const LayoutChoice &) = delete;
    LayoutChoice &operator=(const LayoutChoice &) = delete;

    virtual std::string pack() const = 0;
    // Takes as many binary digits as pack() gives.
    virtual void unpack(const std::string &bits) = 0;
    // Sets the choice and its control.
    virtual void change(int number) = 0;
    // Hides and disposes of the label and the control.
    virtual void delete_widgets() = 0;

    std::function<void()> cb; // called after every change of the control

  protected:
    static void dispose(QWidget *w);
};

// A yes/no option: one digit.
class BooleanChoice : public LayoutChoice
{
  public:
    BooleanChoice(std::function<void()> cb, QGridLayout *container, const QString &label);
    std::string pack() const override;
    void unpack(const std::string &bits) override;
    void change(int number) override;
    void delete_widgets() override;

    bool choice = false;
    QLabel *label;
    QCheckBox *widget;
};

// A choice among named variants: the variant number in the bit length of
// (variant count - 1) digits, at least one.
class SelectChoice : public LayoutChoice
{
  public:
    SelectChoice(std::function<void()> cb, QGridLayout *container, const QString &label,
                 std::vector<QString> options);
    std::string pack() const override;
    // Bits naming no variant fall back to variant 0.
    void unpack(const std::string &bits) override;
    void change(int number) override;
    void delete_widgets() override;

    int choice = 0;
    std::vector<QString> options;
    QLabel *label;
    QComboBox *widget;
};

class LayoutEditor : public BasicEditor, public LayoutChoiceSource
{
    Q_OBJECT
  public:
    explicit LayoutEditor(QWidget *parent = nullptr);
    ~LayoutEditor() override;

    bool valid() override;
    void rebuild(std::shared_ptr<NoltDevice> device) override;

    // The options word of the current choices: the first option in the highest bits.
    uint32_t pack() const;
    // Sets every control from an options word; bits above those the options use are ignored.
    void unpack(uint64_t value);
    // The current number of option `index`; 0 for an index without an option.
    int get_choice(int index) const override;
    void update_preview();
    void show_edits(const std::vector<Edit> &edits) override;

    std::shared_ptr<Keyboard> keyboard;
    // The options of the keyboard last shown; the controls stand for them.
    LayoutOptions option_set;
    std::vector<std::unique_ptr<LayoutChoice>> choices;
    KeyboardWidget *preview;
    QGridLayout *container;

  signals:
    void changed();

  private:
    void on_changed();
};

} // namespace nolt
