// Keeps the device list current: a background thread enumerates the HID
// interfaces about once a second and reports each changed list to the GUI
// thread; the GUI side opens the device the user selects.
#pragma once

#include "core/device/device_change.h"
#include "core/device/nolt_device.h"
#include "core/types.h"

#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QThread>
#include <QWaitCondition>
#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_METATYPE(nolt::DeviceList)

namespace nolt
{

class AutorefreshThread : public QThread
{
    Q_OBJECT
  public:
    explicit AutorefreshThread(QObject *parent = nullptr);
    ~AutorefreshThread() override;

    void lock();
    void unlock();
    // One pass now, on the calling thread.
    void update(bool quiet = true, bool hard = false);
    // JSON text; invalid or too deeply nested text throws before anything changes.
    void load_dummy(const QByteArray &data);
    void load_via_stack(const QByteArray &data);
    void set_device(std::shared_ptr<NoltDevice> device);
    // A report the GUI dropped (it arrived while the UI was locked): later
    // passes compare with `handled`, the list the GUI last took, instead.
    void forget_report(const DeviceList &handled);

    // Ends the periodic passes and waits for the thread (program exit).
    void stop();

    // Copies of the guarded fields, for the GUI side and for tests.
    std::optional<Json> sideload_json() const;
    Json via_stack_json() const;
    // The definition stack itself, shared rather than copied: it may be large.
    std::shared_ptr<const Json> via_stack() const;
    bool is_locked() const;

  signals:
    // `report` numbers the lists in the order they were reported.
    void devices_updated(nolt::DeviceList devices, bool changed, quint64 report);

  protected:
    void run() override;
    // One periodic pass; a failure is logged, never let out of the thread.
    void periodic_pass();
    bool stop_requested();

  private:
    mutable QRecursiveMutex mutex_;
    std::shared_ptr<NoltDevice> current_device_;
    DeviceList devices_;
    bool locked_ = false;
    std::optional<Json> sideload_json_;
    int sideload_vid_ = -1;
    int sideload_pid_ = -1;
    bool fake_consumed_ = false;
    std::shared_ptr<const Json> via_stack_json_;
    // Passes run on two threads and may overlap: each is numbered when it
    // starts, and a pass older than one that already compared its list found
    // an older state of the bus than the one reported.
    quint64 passes_started_ = 0;
    quint64 newest_compared_ = 0;
    quint64 reports_ = 0;

    QMutex stop_mutex_;
    QWaitCondition stop_cond_;
    bool stopping_ = false;
};

// The refresh thread of Windows: passes run only after a device arrival or
// removal reported to its message-only window, at most about once a second.
// Where the window cannot be made it falls back to the periodic passes.
class AutorefreshThreadWin : public AutorefreshThread
{
    Q_OBJECT
  public:
    using SourceFactory = std::function<std::unique_ptr<DeviceChangeSource>()>;
    // The source is made on the thread itself, which alone dispatches it.
    explicit AutorefreshThreadWin(QObject *parent = nullptr,
                                  SourceFactory make_source = create_device_change_window);

  protected:
    void run() override;

  private:
    SourceFactory make_source_;
};

class Autorefresh : public QObject
{
    Q_OBJECT
  public:
    // start_thread false leaves passes to explicit update() calls until the
    // owner starts `thread` (tests, and the window once its stack is loaded).
    explicit Autorefresh(bool start_thread = true, QObject *parent = nullptr);
    ~Autorefresh() override;

    void _lock() { thread->lock(); }
    void _unlock() { thread->unlock(); }
    void update(bool quiet = true, bool hard = false) { thread->update(quiet, hard); }
    void load_dummy(const QByteArray &data) { thread->load_dummy(data); }
    void load_via_stack(const QByteArray &data) { thread->load_via_stack(data); }
    // Closes the current device and opens devices[idx] (none for -1). When
    // opening fails the device is closed again, stays the current one, and
    // the error goes to the caller.
    void select_device(int idx);

    DeviceList devices;
    std::shared_ptr<NoltDevice> current_device;
    AutorefreshThread *thread;

  signals:
    void devices_updated(nolt::DeviceList devices, bool changed);

  private slots:
    void on_devices_updated(nolt::DeviceList devices, bool changed, quint64 report);

  private:
    quint64 last_report_ = 0; // the newest report handled
};

} // namespace nolt
