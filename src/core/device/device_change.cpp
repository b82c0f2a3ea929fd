#include "core/device/device_change.h"

#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace nolt
{

void run_device_change_loop(DeviceChangeSource &source, const std::function<bool(int ms)> &sleep,
                            const std::function<void()> &pass)
{
    int changes = 0;
    for (;;) {
        for (int i = 0; i < DEVICE_CHANGE_ROUND; ++i) {
            changes += source.dispatch();
            if (sleep(DEVICE_CHANGE_SLEEP_MS))
                return;
        }
        if (changes > 0) {
            changes = 0;
            pass();
        }
    }
}

#ifdef _WIN32

namespace
{

constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE_ = 5;
constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE_ = 0;
constexpr DWORD DEVICE_NOTIFY_ALL_INTERFACE_CLASSES_ = 4;
// The USB device interface class; with DEVICE_NOTIFY_ALL_INTERFACE_CLASSES
// every class is reported.
const GUID GUID_DEVINTERFACE_USB_DEVICE_ = {
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

struct DevBroadcastDeviceInterface {
    DWORD dbcc_size;
    DWORD dbcc_devicetype;
    DWORD dbcc_reserved;
    GUID dbcc_classguid;
    wchar_t dbcc_name[1];
};

const wchar_t *class_name()
{
    return reinterpret_cast<const wchar_t *>(DEVICE_CHANGE_WINDOW_CLASS);
}

LRESULT CALLBACK window_procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam)
{
    if (msg == WM_DEVICECHANGE && is_device_change(static_cast<uintptr_t>(wparam))) {
        if (auto *counter = reinterpret_cast<int *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
            ++*counter;
        return TRUE;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

class DeviceChangeWindow : public DeviceChangeSource
{
  public:
    DeviceChangeWindow()
    {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW wc{};
        wc.lpfnWndProc = window_procedure;
        wc.hInstance = instance;
        wc.lpszClassName = class_name();
        // A second window (a restarted thread) finds the class registered already.
        if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            fail("RegisterClass");
        hwnd_ =
            CreateWindowExW(0, class_name(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
        if (!hwnd_)
            fail("CreateWindowEx");
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&changes_));

        DevBroadcastDeviceInterface filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE_;
        filter.dbcc_classguid = GUID_DEVINTERFACE_USB_DEVICE_;
        notify_ = RegisterDeviceNotificationW(
            hwnd_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE_ | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES_);
        if (!notify_) {
            const DWORD err = GetLastError();
            DestroyWindow(hwnd_);
            throw std::runtime_error("RegisterDeviceNotification failed (err=" + std::to_string(err) + ")");
        }
    }

    ~DeviceChangeWindow() override
    {
        UnregisterDeviceNotification(notify_);
        DestroyWindow(hwnd_);
    }

    int dispatch() override
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const int n = changes_;
        changes_ = 0;
        return n;
    }

  private:
    [[noreturn]] static void fail(const char *call)
    {
        throw std::runtime_error(std::string(call) + " failed (err=" + std::to_string(GetLastError()) + ")");
    }

    HWND hwnd_ = nullptr;
    HDEVNOTIFY notify_ = nullptr;
    int changes_ = 0;
};

} // namespace

std::unique_ptr<DeviceChangeSource> create_device_change_window()
{
    return std::make_unique<DeviceChangeWindow>();
}

#else

std::unique_ptr<DeviceChangeSource> create_device_change_window()
{
    throw std::runtime_error("device notifications are only available on Windows");
}

#endif

} // namespace nolt
