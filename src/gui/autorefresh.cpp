#include "gui/autorefresh.h"

#include <QMutexLocker>
#include <set>

namespace nolt
{
namespace
{

Json parse_json(const QByteArray &data)
{
    return Json::parse(data.constData(), data.constData() + data.size());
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
    : QThread(parent), via_stack_json_(Json{{"definitions", Json::object()}})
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
    Json stack;
    int vid, pid;
    {
        QMutexLocker l(&mutex_);
        if (locked_)
            return;
        if (sideload_vid_ == 0 && sideload_pid_ == 0 && fake_consumed_) {
            sideload_vid_ = -1;
            sideload_pid_ = -1;
        }
        stack = via_stack_json_;
        vid = sideload_vid_;
        pid = sideload_pid_;
    }

    DeviceList found = find_nolt_devices(stack, vid, pid, quiet);

    QMutexLocker l(&mutex_);
    if (locked_)
        return;
    for (const auto &d : found)
        if (d->desc.path != NoltDummyKeyboard::PATH)
            fake_consumed_ = true;
    const auto new_paths = paths_of(found);
    if (new_paths == paths_of(devices_) && !hard)
        return;
    devices_ = found;
    const std::string current = current_device_ ? current_device_->desc.path : "blank";
    const bool changed = hard || new_paths.count(current) == 0;
    emit devices_updated(found, changed);
}

void AutorefreshThread::load_dummy(const QByteArray &data)
{
    Json parsed = parse_json(data);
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
    Json parsed = parse_json(data);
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
    QMutexLocker l(&mutex_);
    return via_stack_json_;
}

void AutorefreshThread::run()
{
    for (;;) {
        try {
            update(true, false);
        } catch (const std::exception &e) {
            // A failing enumeration must not end the program; try again next second.
            qWarning("device refresh failed: %s", e.what());
        } catch (...) {
            qWarning("device refresh failed");
        }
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

Autorefresh::Autorefresh(bool start_thread, QObject *parent)
    : QObject(parent), thread(new AutorefreshThread(this))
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
            const Json stack = thread->via_stack_json();
            auto *kb = static_cast<NoltKeyboard *>(current_device.get());
            if (stack.contains("definitions") && stack["definitions"].contains(kb->via_id))
                override_json = stack["definitions"][kb->via_id];
        }
        current_device->open(override_json ? &*override_json : nullptr);
    }
    thread->set_device(current_device);
}

void Autorefresh::on_devices_updated(nolt::DeviceList list, bool changed)
{
    devices = std::move(list);
    emit devices_updated(devices, changed);
}

} // namespace nolt
