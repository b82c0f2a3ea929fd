#include "gui/macro/windows_keyboard_hook.h"

#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#endif

namespace nolt
{

namespace
{

struct KeyName {
    uint32_t vk;
    const char *name;
};

// Keys named by their virtual key alone; the names are the recorder aliases.
const KeyName FIXED_NAMES[] = {
    {0x08, "backspace"},   {0x09, "tab"},       {0x0D, "enter"},        {0x10, "shift"},
    {0x11, "ctrl"},        {0x12, "alt"},       {0x13, "pause"},        {0x14, "caps lock"},
    {0x1B, "esc"},         {0x20, "space"},     {0x5B, "left windows"}, {0x5C, "right windows"},
    {0x5D, "menu"},        {0x90, "num lock"},  {0x91, "scroll lock"},  {0xA0, "left shift"},
    {0xA1, "right shift"}, {0xA2, "left ctrl"}, {0xA3, "right ctrl"},   {0xA4, "alt"},
};

// The navigation keys: named only when they are the dedicated keys (extended);
// without the flag they are the keypad's, which the recorder does not name.
const KeyName NAVIGATION_NAMES[] = {
    {0x21, "page up"}, {0x22, "page down"}, {0x23, "end"},  {0x24, "home"},   {0x25, "left"},
    {0x26, "up"},      {0x27, "right"},     {0x28, "down"}, {0x2D, "insert"}, {0x2E, "delete"},
};

// The punctuation characters with a recorder alias.
const char PUNCTUATION[] = "-=[]\\;'`,./";

bool is_oem_key(uint32_t vk)
{
    return (vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xDF) || vk == 0xE2;
}

} // namespace

std::string windows_key_name(uint32_t vk, bool extended, uint32_t unshifted)
{
    if (vk >= 'A' && vk <= 'Z')
        return std::string(1, static_cast<char>(vk - 'A' + 'a'));
    if (vk >= '0' && vk <= '9')
        return std::string(1, static_cast<char>(vk));
    if (vk >= 0x70 && vk <= 0x7B) // F1 to F12
        return "f" + std::to_string(vk - 0x70 + 1);
    if (vk == 0x0D && extended) // the keypad's Enter
        return "";
    for (const KeyName &k : FIXED_NAMES)
        if (k.vk == vk)
            return k.name;
    for (const KeyName &k : NAVIGATION_NAMES)
        if (k.vk == vk)
            return extended ? k.name : "";
    if (is_oem_key(vk) && unshifted > 0 && unshifted < 0x80 &&
        std::strchr(PUNCTUATION, static_cast<int>(unshifted)))
        return std::string(1, static_cast<char>(unshifted));
    return "";
}

#ifdef _WIN32

struct KeyboardHook::State {
    std::thread thread;
    DWORD thread_id = 0;
    Callback callback;
};

namespace
{

// The hook procedure has no context of its own: it reaches the running hook here.
std::mutex g_active_mutex;
KeyboardHook::Callback *g_active = nullptr;

LRESULT CALLBACK hook_procedure(int code, WPARAM wparam, LPARAM lparam)
{
    if (code == HC_ACTION) {
        const auto *k = reinterpret_cast<const KBDLLHOOKSTRUCT *>(lparam);
        const bool down = wparam == WM_KEYDOWN || wparam == WM_SYSKEYDOWN;
        const bool up = wparam == WM_KEYUP || wparam == WM_SYSKEYUP;
        if (down || up) {
            // The character of the key with no modifier held; the high bit marks a dead key.
            const UINT unshifted = MapVirtualKeyW(k->vkCode, MAPVK_VK_TO_CHAR) & 0x7FFFFFFF;
            const std::string name = windows_key_name(k->vkCode, (k->flags & LLKHF_EXTENDED) != 0, unshifted);
            if (!name.empty()) {
                std::lock_guard<std::mutex> lock(g_active_mutex);
                if (g_active)
                    (*g_active)(down, name);
            }
        }
    }
    // Recording watches the keys; they still reach the programs they were meant for.
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

} // namespace

KeyboardHook::KeyboardHook() = default;

KeyboardHook::~KeyboardHook()
{
    stop();
}

bool KeyboardHook::running() const
{
    return state_ != nullptr;
}

void KeyboardHook::start(Callback callback)
{
    if (state_)
        throw std::runtime_error("the keyboard hook is already running");
    auto state = std::make_unique<State>();
    state->callback = std::move(callback);
    {
        std::lock_guard<std::mutex> lock(g_active_mutex);
        if (g_active)
            throw std::runtime_error("another keyboard hook is running");
        g_active = &state->callback;
    }
    std::promise<DWORD> installed; // 0, or the error code of a failed installation
    std::future<DWORD> result = installed.get_future();
    state->thread = std::thread([&installed, s = state.get()] {
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // the thread's message queue
        s->thread_id = GetCurrentThreadId();
        HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, hook_procedure, GetModuleHandleW(nullptr), 0);
        installed.set_value(hook ? 0 : GetLastError());
        if (!hook)
            return;
        // A low-level hook is called through its thread's message loop.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        UnhookWindowsHookEx(hook);
    });
    const DWORD err = result.get();
    if (err != 0) {
        state->thread.join();
        std::lock_guard<std::mutex> lock(g_active_mutex);
        g_active = nullptr;
        throw std::runtime_error("cannot install the keyboard hook (err=" + std::to_string(err) + ")");
    }
    state_ = std::move(state);
}

void KeyboardHook::stop()
{
    if (!state_)
        return;
    PostThreadMessageW(state_->thread_id, WM_QUIT, 0, 0);
    state_->thread.join();
    {
        std::lock_guard<std::mutex> lock(g_active_mutex);
        g_active = nullptr;
    }
    state_.reset();
}

#else

struct KeyboardHook::State {
};

KeyboardHook::KeyboardHook() = default;
KeyboardHook::~KeyboardHook() = default;
bool KeyboardHook::running() const
{
    return false;
}
void KeyboardHook::start(Callback)
{
    throw std::runtime_error("the keyboard hook is only available on Windows");
}
void KeyboardHook::stop() {}

#endif

} // namespace nolt
