// The offline keyboard: a Keyboard loaded from a handed-in definition that
// answers from memory. Nothing is ever sent; an operation that would send
// fails with "usb_send - should not be called!".
#pragma once

#include "core/protocol/keyboard_comm.h"

#include <utility>
#include <vector>

namespace nolt
{

// What the offline keyboard holds and answers.
constexpr int DUMMY_LAYERS = 4;
constexpr int DUMMY_MACRO_COUNT = 16;
constexpr int DUMMY_MACRO_MEMORY = 900;

// The message exchange of the offline keyboard: always fails.
Bytes dummy_usb_send(HidDevice *dev, const Bytes &msg, int retries);

class DummyKeyboard : public Keyboard
{
  public:
    DummyKeyboard();

    void reload_via_protocol() override;
    void reload_layers() override;
    void reload_keymap() override;
    void reload_macros_early() override;
    void reload_macros_late() override;
    void reload_persistent_rgb() override;
    void reload_rgb() override;

    void reset() override;
    Bytes get_uid() override;

    int get_unlock_status(int retries = 20) override;
    int get_unlock_in_progress() override;
    std::vector<std::pair<int, int>> get_unlock_keys() override;
    void unlock_start() override;
    Bytes unlock_poll() override;
    void lock() override;

  protected:
    // Keys, encoders, layout options and macros live in the image only.
    bool write(const Edit &edit) override;
    void send_lighting(const Bytes &msg, int retries) override;
};

} // namespace nolt
