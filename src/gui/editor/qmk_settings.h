// The "QMK Settings" tab: one page per schema tab that has a setting the
// keyboard supports, a check box per boolean field and a number input per
// integer field; "Save" writes every shown setting, "Undo" reads them again
// and "Reset" puts the firmware's defaults back after asking.
#pragma once

#include "core/protocol/keyboard_comm.h"
#include "gui/app_context.h"
#include "gui/editor/basic_editor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace nolt
{

// One row of a page: the field's title and its input.
class GenericOption : public QObject
{
    Q_OBJECT
  public:
    GenericOption(SettingField field, QGridLayout *container);
    ~GenericOption() override;

    // Shows the qsid's value; an option whose qsid has no value (its read
    // failed) is disabled and says so.
    virtual void reload(const std::map<uint16_t, uint32_t> &settings) = 0;
    // This option's part of the qsid's value.
    virtual uint32_t value() const = 0;
    // Whether the qsid was read, so that its value can be shown and saved.
    bool readable() const { return readable_; }

    SettingField field;
    uint16_t qsid;
    QPointer<QLabel> lbl; // the page may go first when the window closes

  signals:
    void changed();

  protected:
    // Puts the input in the row and remembers it; the option deletes both.
    void place(QWidget *input);
    void set_readable(bool readable);
    QGridLayout *container;
    QPointer<QWidget> input;
    int row;

  private:
    bool readable_ = true;
};

class BooleanOption : public GenericOption
{
    Q_OBJECT
  public:
    BooleanOption(SettingField field, QGridLayout *container);
    void reload(const std::map<uint16_t, uint32_t> &settings) override;
    uint32_t value() const override;
    QCheckBox *checkbox;
};

class IntegerOption : public GenericOption
{
    Q_OBJECT
  public:
    IntegerOption(SettingField field, QGridLayout *container);
    ~IntegerOption() override;
    void reload(const std::map<uint16_t, uint32_t> &settings) override;
    // The keyboard's value until the user changes the input, the input's after.
    uint32_t value() const override;
    // Whether the value lies outside the schema's range (the note beside it shows).
    bool outside_range() const;
    QSpinBox *spinbox;
    QPointer<QLabel> note; // "outside the usual range", shown while it is

  private:
    void update_note();
    uint32_t loaded = 0;  // what the keyboard holds
    bool touched = false; // the user changed the input since the load
};

class QmkSettings : public BasicEditor
{
    Q_OBJECT
  public:
    QmkSettings();
    ~QmkSettings() override;

    // Reads the schema shipped with the program; fails naming the file.
    static void initialize(const ApplicationContext &appctx);
    static bool is_qsid_supported(uint32_t qsid);

    bool valid() override;
    void rebuild(std::shared_ptr<NoltDevice> device) override;

    // The value each shown qsid would be saved with (unreadable ones left out).
    std::map<uint16_t, uint32_t> prepare_settings() const;
    // Marks modified pages with "*" and enables "Save" and "Undo" when one is.
    void on_change();
    void save_settings();
    void reload_settings();
    // Shows what the keyboard's image holds, without reading it again.
    void show_settings();
    void reset_settings();
    void show_edits(const std::vector<Edit> &edits) override;
    bool has_unsaved_edits() const override;

    struct Page {
        QWidget *widget;
        QString title; // translated, without the "*"
        std::vector<GenericOption *> options;
    };

    QTabWidget *tabs_widget;
    QPushButton *btn_save;
    QPushButton *btn_undo;
    QPushButton *btn_reset;
    std::vector<Page> pages;
    std::vector<std::unique_ptr<GenericOption>> options;

  private:
    Keyboard *keyboard() const;
    void rebuild_pages();
};

} // namespace nolt
