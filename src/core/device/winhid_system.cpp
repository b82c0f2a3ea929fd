// The system calls of the Windows HID layer: kernel32, setupapi and hid.dll
// loaded by full path from the System32 folder, so that no other copy of them
// (one beside the program, one on the search path) can be picked up.
#include "core/device/winhid.h"

#include <stdexcept>

#ifdef _WIN32

#include <windows.h>

#include <cstring>

namespace nolt
{
namespace
{

constexpr DWORD DIGCF_PRESENT_ = 0x2;
constexpr DWORD DIGCF_DEVICEINTERFACE_ = 0x10;
constexpr DWORD IOCTL_HID_GET_REPORT_DESCRIPTOR_ = 0x000B000B;
const GUID GUID_HID_ = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// The platform layouts of the SetupAPI and hid.dll records.
struct SpDeviceInterfaceData {
    DWORD cbSize;
    GUID InterfaceClassGuid;
    DWORD Flags;
    ULONG_PTR Reserved;
};
struct HiddAttributes {
    ULONG Size;
    USHORT VendorID;
    USHORT ProductID;
    USHORT VersionNumber;
};

struct Api {
    HANDLE(WINAPI *CreateFileW)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    BOOL(WINAPI *CloseHandle)(HANDLE);
    BOOL(WINAPI *WriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI *ReadFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    HANDLE(WINAPI *CreateEventW)(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCWSTR);
    DWORD(WINAPI *WaitForSingleObject)(HANDLE, DWORD);
    BOOL(WINAPI *GetOverlappedResult)(HANDLE, LPOVERLAPPED, LPDWORD, BOOL);
    BOOL(WINAPI *CancelIoEx)(HANDLE, LPOVERLAPPED);
    BOOL(WINAPI *DeviceIoControl)(HANDLE, DWORD, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    DWORD(WINAPI *GetLastError)();
    HANDLE(WINAPI *SetupDiGetClassDevsW)(const GUID *, PCWSTR, HWND, DWORD);
    BOOL(WINAPI *SetupDiEnumDeviceInterfaces)(HANDLE, void *, const GUID *, DWORD, SpDeviceInterfaceData *);
    BOOL(WINAPI *SetupDiGetDeviceInterfaceDetailW)
    (HANDLE, SpDeviceInterfaceData *, void *, DWORD, PDWORD, void *);
    BOOL(WINAPI *SetupDiDestroyDeviceInfoList)(HANDLE);
    BOOLEAN(WINAPI *HidD_GetAttributes)(HANDLE, HiddAttributes *);
    BOOLEAN(WINAPI *HidD_GetProductString)(HANDLE, PVOID, ULONG);
    BOOLEAN(WINAPI *HidD_GetSerialNumberString)(HANDLE, PVOID, ULONG);
    BOOLEAN(WINAPI *HidD_GetManufacturerString)(HANDLE, PVOID, ULONG);
};

HMODULE load_system_library(const wchar_t *dll)
{
    std::u16string root;
    wchar_t buf[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"SystemRoot", buf, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        root.assign(reinterpret_cast<const char16_t *>(buf), n);
    const std::u16string path = system_library_path(root, reinterpret_cast<const char16_t *>(dll));
    HMODULE m = LoadLibraryW(reinterpret_cast<const wchar_t *>(path.c_str()));
    if (!m)
        throw std::runtime_error("winhid: cannot load " + utf16_to_utf8(path) +
                                 " (err=" + std::to_string(GetLastError()) + ")");
    return m;
}

template <typename F> void resolve(HMODULE m, const char *name, F &out)
{
    FARPROC p = GetProcAddress(m, name);
    if (!p)
        throw std::runtime_error(std::string("winhid: ") + name + " not found");
    static_assert(sizeof(F) == sizeof(p), "function pointer size");
    std::memcpy(&out, &p, sizeof out);
}

HANDLE handle_of(WinHandle h)
{
    return static_cast<HANDLE>(h);
}

struct IoRecord {
    OVERLAPPED ov;
};

class SystemCalls : public WinHidSystem
{
  public:
    SystemCalls()
    {
        HMODULE k = load_system_library(L"kernel32.dll");
        HMODULE s = load_system_library(L"setupapi.dll");
        HMODULE h = load_system_library(L"hid.dll");
        resolve(k, "CreateFileW", a_.CreateFileW);
        resolve(k, "CloseHandle", a_.CloseHandle);
        resolve(k, "WriteFile", a_.WriteFile);
        resolve(k, "ReadFile", a_.ReadFile);
        resolve(k, "CreateEventW", a_.CreateEventW);
        resolve(k, "WaitForSingleObject", a_.WaitForSingleObject);
        resolve(k, "GetOverlappedResult", a_.GetOverlappedResult);
        resolve(k, "CancelIoEx", a_.CancelIoEx);
        resolve(k, "DeviceIoControl", a_.DeviceIoControl);
        resolve(k, "GetLastError", a_.GetLastError);
        resolve(s, "SetupDiGetClassDevsW", a_.SetupDiGetClassDevsW);
        resolve(s, "SetupDiEnumDeviceInterfaces", a_.SetupDiEnumDeviceInterfaces);
        resolve(s, "SetupDiGetDeviceInterfaceDetailW", a_.SetupDiGetDeviceInterfaceDetailW);
        resolve(s, "SetupDiDestroyDeviceInfoList", a_.SetupDiDestroyDeviceInfoList);
        resolve(h, "HidD_GetAttributes", a_.HidD_GetAttributes);
        resolve(h, "HidD_GetProductString", a_.HidD_GetProductString);
        resolve(h, "HidD_GetSerialNumberString", a_.HidD_GetSerialNumberString);
        resolve(h, "HidD_GetManufacturerString", a_.HidD_GetManufacturerString);
    }

    WinHandle get_class_devs() override
    {
        HANDLE set =
            a_.SetupDiGetClassDevsW(&GUID_HID_, nullptr, nullptr, DIGCF_PRESENT_ | DIGCF_DEVICEINTERFACE_);
        return set == INVALID_HANDLE_VALUE ? nullptr : set;
    }

    bool enum_device_interface(WinHandle set, uint32_t index) override
    {
        SpDeviceInterfaceData data{};
        data.cbSize = sizeof data;
        return a_.SetupDiEnumDeviceInterfaces(handle_of(set), nullptr, &GUID_HID_, index, &data);
    }

    bool device_interface_path(WinHandle set, uint32_t index, std::u16string &path) override
    {
        SpDeviceInterfaceData data{};
        data.cbSize = sizeof data;
        if (!a_.SetupDiEnumDeviceInterfaces(handle_of(set), nullptr, &GUID_HID_, index, &data))
            return false;
        // The detail record: a DWORD size field, then the path. The size field
        // holds the record's size as the platform defines it for this process
        // (8 with 64-bit pointers, 6 with 32-bit ones), not the buffer's.
        alignas(8) unsigned char buf[WINHID_DETAIL_BYTES] = {};
        const DWORD cb = sizeof(void *) == 8 ? 8 : 6;
        std::memcpy(buf, &cb, sizeof cb);
        if (!a_.SetupDiGetDeviceInterfaceDetailW(handle_of(set), &data, buf, sizeof buf, nullptr, nullptr))
            return false;
        const char16_t *p = reinterpret_cast<const char16_t *>(buf + sizeof(DWORD));
        const size_t max = (sizeof buf - sizeof(DWORD)) / sizeof(char16_t);
        size_t n = 0;
        while (n < max && p[n])
            ++n;
        path.assign(p, n);
        return true;
    }

    void destroy_device_info_list(WinHandle set) override { a_.SetupDiDestroyDeviceInfoList(handle_of(set)); }

    WinHandle create_file(const std::u16string &path, uint32_t access, bool overlapped) override
    {
        HANDLE h = a_.CreateFileW(reinterpret_cast<const wchar_t *>(path.c_str()), access,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  overlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr);
        return h == INVALID_HANDLE_VALUE ? nullptr : h;
    }

    void close_handle(WinHandle h) override { a_.CloseHandle(handle_of(h)); }
    uint32_t get_last_error() override { return a_.GetLastError(); }

    bool get_attributes(WinHandle h, uint16_t &vendor_id, uint16_t &product_id, uint16_t &version) override
    {
        HiddAttributes at{};
        at.Size = sizeof at;
        if (!a_.HidD_GetAttributes(handle_of(h), &at))
            return false;
        vendor_id = at.VendorID;
        product_id = at.ProductID;
        version = at.VersionNumber;
        return true;
    }

    bool get_string(WinHandle h, WinHidString which, std::u16string &out) override
    {
        char16_t buf[WINHID_STRING_CHARS] = {};
        auto fn = which == WinHidString::Product        ? a_.HidD_GetProductString
                  : which == WinHidString::SerialNumber ? a_.HidD_GetSerialNumberString
                                                        : a_.HidD_GetManufacturerString;
        if (!fn(handle_of(h), buf, sizeof buf))
            return false;
        size_t n = 0;
        while (n < WINHID_STRING_CHARS && buf[n])
            ++n;
        out.assign(buf, n);
        return true;
    }

    bool get_report_descriptor(WinHandle h, Bytes &out) override
    {
        out.assign(WINHID_DESCRIPTOR_BYTES, 0);
        DWORD n = 0;
        if (!a_.DeviceIoControl(handle_of(h), IOCTL_HID_GET_REPORT_DESCRIPTOR_, nullptr, 0, out.data(),
                                static_cast<DWORD>(out.size()), &n, nullptr)) {
            out.clear();
            return false;
        }
        out.resize(n < out.size() ? n : out.size());
        return true;
    }

    WinIo *create_io() override
    {
        HANDLE ev = a_.CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!ev)
            return nullptr;
        auto *r = new IoRecord{};
        r->ov.hEvent = ev;
        return reinterpret_cast<WinIo *>(r);
    }

    void free_io(WinIo *io) override
    {
        auto *r = reinterpret_cast<IoRecord *>(io);
        a_.CloseHandle(r->ov.hEvent);
        delete r;
    }

    bool write_file(WinHandle h, const Bytes &data, WinIo *io, uint32_t &done) override
    {
        DWORD n = 0;
        const BOOL ok = a_.WriteFile(handle_of(h), data.data(), static_cast<DWORD>(data.size()), &n, ov(io));
        done = n;
        return ok;
    }

    bool read_file(WinHandle h, uint8_t *buf, uint32_t size, WinIo *io, uint32_t &done) override
    {
        DWORD n = 0;
        const BOOL ok = a_.ReadFile(handle_of(h), buf, size, &n, ov(io));
        done = n;
        return ok;
    }

    uint32_t wait_io(WinIo *io, uint32_t timeout_ms) override
    {
        return a_.WaitForSingleObject(ov(io)->hEvent, timeout_ms);
    }

    bool get_overlapped_result(WinHandle h, WinIo *io, uint32_t &done, bool wait) override
    {
        DWORD n = 0;
        const BOOL ok = a_.GetOverlappedResult(handle_of(h), ov(io), &n, wait);
        done = n;
        return ok;
    }

    void cancel_io(WinHandle h, WinIo *io) override { a_.CancelIoEx(handle_of(h), ov(io)); }

  private:
    static OVERLAPPED *ov(WinIo *io) { return &reinterpret_cast<IoRecord *>(io)->ov; }
    Api a_{};
};

} // namespace

std::shared_ptr<WinHidSystem> load_win_hid_system()
{
    return std::make_shared<SystemCalls>();
}

} // namespace nolt

#else

namespace nolt
{

std::shared_ptr<WinHidSystem> load_win_hid_system()
{
    throw std::runtime_error("winhid only supports Windows");
}

} // namespace nolt

#endif
