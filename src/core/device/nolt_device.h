// The device objects of the device list: a keyboard, the bootloader and the
// offline keyboard, and the discovery that builds them from the HID interfaces.
#pragma once

#include "core/device/hid.h"
#include "core/types.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nolt
{

class Keyboard; // protocol side: the in-memory image of an opened keyboard

class NoltDevice
{
  public:
    enum class Kind { Keyboard, Bootloader, Dummy };

    explicit NoltDevice(DeviceDesc desc);
    virtual ~NoltDevice();
    NoltDevice(const NoltDevice &) = delete;
    NoltDevice &operator=(const NoltDevice &) = delete;

    virtual Kind kind() const = 0;
    bool is_keyboard() const { return kind() != Kind::Bootloader; } // a NoltKeyboard, offline included

    // Opens the HID path (ten tries one second apart). override_json is the
    // definition to use instead of the keyboard's own.
    virtual void open(const Json *override_json = nullptr);
    int send(const Bytes &data);
    Bytes recv(size_t length, int timeout_ms = 0);
    virtual void close();
    virtual std::string title() const = 0;
    // The 8-byte UID read on a short-lived opening; empty when it cannot be opened.
    virtual Bytes get_uid() { return {}; }

    DeviceDesc desc;
    std::unique_ptr<HidDevice> dev;
    bool sideload = false;
    bool via_stack = false;

  protected:
    void open_hid();

  private:
    // Handles closed by close(): kept until the device object goes, because the
    // protocol side may still hold a pointer to one (it then fails at once
    // with DeviceClosedError instead of touching freed memory).
    std::vector<std::unique_ptr<HidDevice>> closed_;
};

class NoltKeyboard : public NoltDevice
{
  public:
    NoltKeyboard(DeviceDesc desc, bool sideload = false, bool via_stack = false);
    Kind kind() const override { return Kind::Keyboard; }
    void open(const Json *override_json = nullptr) override;
    std::string title() const override;
    Bytes get_uid() override;

    std::string via_id; // decimal vendor_id * 65536 + product_id: the key in the definition stack
    std::shared_ptr<Keyboard> keyboard;
};

class NoltBootloader : public NoltDevice
{
  public:
    explicit NoltBootloader(DeviceDesc desc) : NoltDevice(std::move(desc)) {}
    Kind kind() const override { return Kind::Bootloader; }
    std::string title() const override;
    Bytes get_uid() override;
};

class NoltDummyKeyboard : public NoltKeyboard
{
  public:
    static constexpr const char *PATH = "/dummy/keyboard";
    NoltDummyKeyboard();
    Kind kind() const override { return Kind::Dummy; }
    void open(const Json *override_json = nullptr) override;
    void close() override {}
    std::string title() const override { return "Lumo 42%"; }
    Bytes get_uid() override { return {}; }
};

using DeviceList = std::vector<std::shared_ptr<NoltDevice>>;

// The protocol side creates and loads the Keyboard of an opened keyboard; it
// installs these at start so that the device layer needs no protocol headers.
using KeyboardLoader = std::function<std::shared_ptr<Keyboard>(NoltKeyboard &, const Json *override_json)>;
void set_keyboard_loader(KeyboardLoader loader);
void set_dummy_keyboard_loader(KeyboardLoader loader);

// Discovery: the supported devices among the present interfaces, in
// enumeration order. A vid/pid of -1 disables the sideload rule; 0, 0 asks for
// the offline keyboard when nothing else is found.
DeviceList find_nolt_devices(const Json &via_stack_json, int sideload_vid = -1, int sideload_pid = -1,
                             bool quiet = false);

} // namespace nolt
