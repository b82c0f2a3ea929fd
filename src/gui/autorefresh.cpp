#include "gui/autorefresh.h"

#include "core/clock.h"
#include "core/json_parse.h"

#include <QMutexLocker>
#include <exception>
#include <set>

namespace nolt
{
namespace
{

Json parse_bytes(const QByteArray &data)
{
    return nolt::parse_json(data.constData(), data.constData() + data.size());
}

std::set<std::string> paths_of(const DeviceList &list)
{
    std::set<std::string> out;
    for (const auto &d : list)
        out.insert(d->desc.path);
    return out;
}

const int registered = qRegisterMetaType<nolt::DeviceList>("nolt::DeviceList");

} // namespace

AutorefreshThread::AutorefreshThread(QObject *parent)
    : QThread(parent), via_stack_json_(std::make_shared<const Json>(Json{{"definitions", Json::object()}}))
{
    (void)registered;
}

AutorefreshThread::~AutorefreshThread()
{
    stop();
}

void AutorefreshThread::lock()
{
    QMutexLocker l(&mutex_);
    locked_ = true;
}

void AutorefreshThread::unlock()
{
    QMutexLocker l(&mutex_);
    locked_ = false;
}

bool AutorefreshThread::is_locked() const
{
    QMutexLocker l(&mutex_);
    return locked_;
}

void AutorefreshThread::update(bool quiet, bool hard)
{
    for (;;) {
        std::shared_ptr<const Json> stack;
        int vid, pid;
        quint64 pass;
        {
            QMutexLocker l(&mutex_);
            if (locked_)
                return;
            pass = ++passes_started_;
            if (sideload_vid_ == 0 && sideload_pid_ == 0 && fake_consumed_) {
                sideload_vid_ = -1;
                sideload_pid_ = -1;
            }
            stack = via_stack_json_;
            vid = sideload_vid_;
            pid = sideload_pid_;
        }

        DeviceList found = find_nolt_devices(*stack, vid, pid, quiet);

        QMutexLocker l(&mutex_);
        if (locked_)
            return;
        if (pass < newest_compared_) {
            // A pass that started later has already compared its list: this
            // one saw an older state. A forced pass must still select, so it
            // looks again.
            if (hard)
                continue;
            return;
        }
        newest_compared_ = pass;
        for (const auto &d : found)
            if (d->desc.path != NoltDummyKeyboard::PATH)
                fake_consumed_ = true;
        const auto new_paths = paths_of(found);
        if (new_paths == paths_of(devices_) && !hard)
            return;
        devices_ = found;
        const std::string current = current_device_ ? current_device_->desc.path : "blank";
        const bool changed = hard || new_paths.count(current) == 0;
        emit devices_updated(found, changed, ++reports_);
        return;
    }
}

void AutorefreshThread::forget_report(const DeviceList &handled)
{
    QMutexLocker l(&mutex_);
    devices_ = handled;
}

void AutorefreshThread::load_dummy(const QByteArray &data)
{
    Json parsed = parse_bytes(data);
    {
        QMutexLocker l(&mutex_);
        sideload_json_ = std::move(parsed);
        sideload_vid_ = 0;
        sideload_pid_ = 0;
        fake_consumed_ = false;
    }
    update(true, false);
}

void AutorefreshThread::load_via_stack(const QByteArray &data)
{
    auto parsed = std::make_shared<const Json>(parse_bytes(data));
    QMutexLocker l(&mutex_);
    via_stack_json_ = std::move(parsed);
}

void AutorefreshThread::set_device(std::shared_ptr<NoltDevice> device)
{
    QMutexLocker l(&mutex_);
    current_device_ = std::move(device);
}

std::optional<Json> AutorefreshThread::sideload_json() const
{
    QMutexLocker l(&mutex_);
    return sideload_json_;
}

Json AutorefreshThread::via_stack_json() const
{
    return *via_stack();
}

std::shared_ptr<const Json> AutorefreshThread::via_stack() const
{
    QMutexLocker l(&mutex_);
    return via_stack_json_;
}

void AutorefreshThread::periodic_pass()
{
    try {
        update(true, false);
    } catch (const std::exception &e) {
        // A failing enumeration must not end the program; the next pass tries again.
        qWarning("device refresh failed: %s", e.what());
    } catch (...) {
        qWarning("device refresh failed");
    }
}

bool AutorefreshThread::stop_requested()
{
    QMutexLocker l(&stop_mutex_);
    return stopping_;
}

void AutorefreshThread::run()
{
    for (;;) {
        periodic_pass();
        QMutexLocker l(&stop_mutex_);
        if (stopping_)
            return;
        stop_cond_.wait(&stop_mutex_, 1000);
        if (stopping_)
            return;
    }
}

void AutorefreshThread::stop()
{
    {
        QMutexLocker l(&stop_mutex_);
        stopping_ = true;
        stop_cond_.wakeAll();
    }
    if (isRunning())
        wait();
}

AutorefreshThreadWin::AutorefreshThreadWin(QObject *parent, SourceFactory make_source)
    : AutorefreshThread(parent), make_source_(std::move(make_source))
{
}

void AutorefreshThreadWin::run()
{
    std::unique_ptr<DeviceChangeSource> source;
    try {
        source = make_source_();
    } catch (const std::exception &e) {
        qWarning("no device notifications (%s): refreshing every second instead", e.what());
        AutorefreshThread::run();
        return;
    }
    // The sleeps are short so that stopping at program exit is prompt.
    run_device_change_loop(
        *source,
        [this](int ms) {
            clock::sleep_ms(ms);
            return stop_requested();
        },
        [this] { periodic_pass(); });
}

namespace
{

// The platform's refresh thread.
AutorefreshThread *make_refresh_thread(QObject *parent)
{
#ifdef _WIN32
    return new AutorefreshThreadWin(parent);
#else
    return new AutorefreshThread(parent);
#endif
}

} // namespace

Autorefresh::Autorefresh(bool start_thread, QObject *parent)
    : QObject(parent), thread(make_refresh_thread(this))
{
    connect(thread, &AutorefreshThread::devices_updated, this, &Autorefresh::on_devices_updated);
    if (start_thread)
        thread->start();
}

Autorefresh::~Autorefresh()
{
    thread->stop();
}

void Autorefresh::select_device(int idx)
{
    if (current_device) {
        current_device->close();
        current_device.reset();
    }
    if (idx >= 0 && idx < static_cast<int>(devices.size()))
        current_device = devices[static_cast<size_t>(idx)];
    if (current_device) {
        std::optional<Json> override_json;
        if (current_device->sideload) {
            override_json = thread->sideload_json();
        } else if (current_device->via_stack) {
            const std::shared_ptr<const Json> stack = thread->via_stack();
            auto *kb = static_cast<NoltKeyboard *>(current_device.get());
            const auto defs = stack->find("definitions");
            if (defs != stack->end() && defs->is_object())
                if (const auto def = defs->find(kb->via_id); def != defs->end())
                    override_json = *def;
        }
        try {
            current_device->open(override_json ? &*override_json : nullptr);
        } catch (...) {
            // Nothing may go on talking to a half-opened device. It stays the
            // current one, so that the window keeps it chosen and the thread
            // notices when it goes.
            current_device->close();
            thread->set_device(current_device);
            throw;
        }
    }
    thread->set_device(current_device);
}

void Autorefresh::on_devices_updated(nolt::DeviceList list, bool changed, quint64 report)
{
    // A list queued before a newer one was handled is out of date.
    if (report <= last_report_)
        return;
    // No list is handled while the UI is locked, not even one queued before the
    // lock; the thread then compares its next pass with the list last handled.
    if (thread->is_locked()) {
        thread->forget_report(devices);
        return;
    }
    last_report_ = report;
    devices = std::move(list);
    emit devices_updated(devices, changed);
}

} // namespace nolt
