#include "gui/keyboard_session.h"
#include "gui/config_snapshots.h"

#include "core/device/util.h"
#include "core/file_read.h"
#include "core/format.h"
#include "core/log.h"
#include "core/protocol/keyboard_comm.h"
#include "gui/autorefresh.h"
#include "gui/editor/basic_editor.h"
#include "gui/error_text.h"
#include "gui/i18n.h"
#include "gui/i18n_dict.h"
#include "gui/links.h"
#include "gui/unlocker.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace nolt
{
namespace
{
constexpr char CONTEXT[] = "MainWindow";
}

KeyboardSession::KeyboardSession(QObject *parent) : QObject(parent), autorefresh(new Autorefresh(false, this))
{
    connect(autorefresh, &Autorefresh::devices_updated, this, &KeyboardSession::devices_updated);
    snapshots::set_warning_sink([this](const QString &text) { warn(text); });
}

KeyboardSession::~KeyboardSession()
{
    snapshots::set_warning_sink(nullptr);
    stop();
}

void KeyboardSession::start(bool refresh_thread)
{
    load_cached_via_stack();
    refresh();
    // Only now: a pass made before the stack was loaded would miss the
    // keyboards found through it.
    if (refresh_thread)
        autorefresh->thread->start();
}

void KeyboardSession::stop()
{
    autorefresh->thread->stop();
}

void KeyboardSession::load_cached_via_stack()
{
    const QString cache_path = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(cache_path);
    const QString path = QDir(cache_path).filePath(QStringLiteral("via_keyboards.json"));
    std::string data;
    try {
        data = read_regular_file(QFile::encodeName(path).toStdString(), JSON_FILE_MAX_BYTES);
    } catch (const FileReadError &e) {
        if (e.reason != FileReadError::Reason::Unreadable)
            log::warning(format("Stored via_keyboards.json {}", e.what()));
        return;
    }
    try {
        autorefresh->load_via_stack(QByteArray::fromStdString(data));
    } catch (const std::exception &e) {
        log::warning(format("Failed to parse stored via_keyboards.json: {}", e.what()));
        // Set aside, where it can still be looked at, so that the next start is clean.
        const QString aside = path + QStringLiteral(".bad");
        QFile::remove(aside);
        if (!QFile::rename(path, aside))
            log::warning(format("Could not move {} aside", path.toStdString()));
    }
}

void KeyboardSession::refresh()
{
    autorefresh->update(false, true);
}

void KeyboardSession::load_dummy(const QByteArray &definition)
{
    autorefresh->load_dummy(definition);
}

void KeyboardSession::select(int index)
{
    // A device that fails to load stays listed and selected, without editors;
    // the user can pick another one, or try again with Refresh.
    load_error_.clear();
    // What was changed on the keyboard shown until now cannot be undone on another one.
    history_.reset();
    try {
        autorefresh->select_device(index);
    } catch (const ProtocolError &) {
        load_error_ = nolt::tr(CONTEXT, unsupported_protocol_message(links::download_url()));
        warn(load_error_);
    } catch (const std::exception &e) {
        fail_load(e);
    }
    renew_history();
    if (NoltKeyboard *device = current_keyboard()) {
        snapshots::keep_loaded(*device);
        const auto &kb = device->keyboard;
        if (kb->keyboard_id && is_example_uid(*kb->keyboard_id))
            warn(nolt::tr(CONTEXT, "An example keyboard UID was detected.\nPlease change your keyboard "
                                   "UID to be unique before you ship!"));
    }
}

void KeyboardSession::renew_history()
{
    history_.reset();
    if (const auto kb = shown_keyboard()) {
        history_ = std::make_unique<EditHistory>(kb);
        history_->set_on_change([this] { emit history_changed(); });
    }
    emit history_changed();
}

EditHistory *KeyboardSession::history() const
{
    // Only the keyboard it was made for: a device gone or read afresh has none.
    if (!history_ || history_->keyboard() != shown_keyboard())
        return nullptr;
    return history_.get();
}

void KeyboardSession::finish_unlock_in_progress()
{
    NoltKeyboard *device = current_keyboard();
    if (!device)
        return;
    const auto &kb = device->keyboard;
    try {
        if (!kb->get_unlock_in_progress())
            return;
        Unlocker::unlock(*kb);
        kb->reload(kb->sideload ? &kb->definition : nullptr);
        snapshots::keep_loaded(*device);
    } catch (const std::exception &e) {
        fail_load(e);
    }
}

void KeyboardSession::fail_load(const std::exception &error)
{
    load_error_ = error_text(error);
    history_.reset();
    emit history_changed();
    const auto device = current_device();
    // Nothing goes on talking to a keyboard that failed half-way.
    if (device)
        device->close();
    warn(QString::fromStdString(format(nolt::tr(CONTEXT, std::string("Could not load {}:\n{}")),
                                       device ? device->title() : std::string(), load_error_.toStdString())));
}

std::shared_ptr<NoltDevice> KeyboardSession::current_device() const
{
    return autorefresh->current_device;
}

std::shared_ptr<NoltDevice> KeyboardSession::editor_device() const
{
    return load_error_.isEmpty() ? current_device() : nullptr;
}

NoltKeyboard *KeyboardSession::current_keyboard() const
{
    const auto device = editor_device();
    if (!device || !device->is_keyboard())
        return nullptr;
    auto *keyboard = static_cast<NoltKeyboard *>(device.get());
    return keyboard->keyboard ? keyboard : nullptr;
}

std::shared_ptr<Keyboard> KeyboardSession::shown_keyboard() const
{
    NoltKeyboard *device = current_keyboard();
    return device ? device->keyboard : nullptr;
}

bool KeyboardSession::still_shows(const std::weak_ptr<Keyboard> &keyboard)
{
    const auto now = shown_keyboard();
    if (now && now == keyboard.lock())
        return true;
    warn(nolt::tr(CONTEXT, KEYBOARD_CHANGED));
    return false;
}

void KeyboardSession::lock_ui()
{
    if (++ui_lock_count_ == 1) {
        autorefresh->_lock();
        emit ui_locked(true);
    }
}

void KeyboardSession::unlock_ui()
{
    if (ui_lock_count_ == 0)
        return;
    if (--ui_lock_count_ == 0) {
        autorefresh->_unlock();
        emit ui_locked(false);
    }
}

void KeyboardSession::warn(const QString &text)
{
    emit warning(text);
}

} // namespace nolt
