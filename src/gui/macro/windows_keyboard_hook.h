// The system-wide keyboard hook behind the Windows recorder, in plain C++ (no
// Qt), so that it is built and tested under Wine: a thread of its own holds a
// low-level keyboard hook and reports every key press and release by the
// key's recorder alias.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace nolt
{

// The recorder alias of a Windows virtual key, "" for keys the recorder does
// not know. Keys are named by themselves, never by what a modifier makes of
// them: `unshifted` is the character the key types with no modifier held
// (0 when none), which names the punctuation keys of the user's layout.
// `extended` is the event's extended-key flag, which tells the dedicated
// navigation keys from the keypad's.
std::string windows_key_name(uint32_t vk, bool extended, uint32_t unshifted);

class KeyboardHook
{
  public:
    // Called on the hook's own thread, for every press (down true) and release
    // of a key with a name.
    using Callback = std::function<void(bool down, const std::string &name)>;

    KeyboardHook();
    ~KeyboardHook();
    KeyboardHook(const KeyboardHook &) = delete;
    KeyboardHook &operator=(const KeyboardHook &) = delete;

    // Installs the hook; throws std::runtime_error when it cannot (and
    // everywhere but Windows). One hook runs at a time in the program.
    void start(Callback callback);
    // Removes the hook and ends its thread; no callback comes after it returns.
    // Stopping a hook that is not running does nothing.
    void stop();
    bool running() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace nolt
