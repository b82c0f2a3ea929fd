#include "core/protocol/firmware_flash.h"

#include "core/clock.h"
#include "core/device/util.h"
#include "core/error.h"
#include "core/format.h"
#include "core/log.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/layout_backup.h"
#include "core/protocol/layout_file.h"
#include "core/protocol/wire.h"

#include <openssl/evp.h>

#include <cstring>
#include <ctime>
#include <stdexcept>

namespace nolt
{
namespace
{

const char *const SIGNATURES[] = {"RORIVO00", "NOLTFW01"};

// A failure of the run whose text is what the log shows.
class FlashFailure : public Error
{
  public:
    using Error::Error;
    explicit FlashFailure(const Error &e) : Error(e) {}
};

// Logs a failure of a step and tells the window of it.
void fail_step(const FlashHooks &hooks, const Error &e)
{
    hooks.log(e.what());
    if (hooks.failed)
        hooks.failed(e);
}

Bytes sha256(const uint8_t *data, size_t len)
{
    Bytes md(EVP_MAX_MD_SIZE);
    unsigned int md_len = 0;
    if (EVP_Digest(data, len, md.data(), &md_len, EVP_sha256(), nullptr) != 1)
        throw FlashFailure(ErrorKind::FlashDigest);
    md.resize(md_len);
    return md;
}

Bytes slice(const Bytes &b, size_t from, size_t len)
{
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from),
                 b.begin() + static_cast<std::ptrdiff_t>(from + len));
}

Bytes kasu(std::initializer_list<uint8_t> args)
{
    Bytes msg(2 + args.size(), 0);
    msg[0] = 'Q';
    msg[1] = 'Z';
    size_t at = 2;
    for (uint8_t a : args)
        msg[at++] = a;
    return pad_for_kasu(msg);
}

// One 8-byte bootloader reply, read in short slices so that a bootloader that
// never answers ends the run after BOOTLOADER_REPLY_TIMEOUT_MS.
Bytes read_reply(NoltDevice &dev, const char *request)
{
    for (int waited = 0;; waited += BOOTLOADER_REPLY_POLL_MS) {
        Bytes r = dev.recv(8, 10);
        if (!r.empty())
            return r;
        if (waited + BOOTLOADER_REPLY_POLL_MS >= BOOTLOADER_REPLY_TIMEOUT_MS)
            break;
        clock::sleep_ms(BOOTLOADER_REPLY_POLL_MS - 10);
    }
    throw FlashFailure(ErrorKind::FlashNoReply, texts(request, BOOTLOADER_REPLY_TIMEOUT_MS / 1000));
}

} // namespace

std::string hex_text(const Bytes &data)
{
    std::string out;
    for (uint8_t b : data)
        out += hex(b, 2, false);
    return out;
}

std::optional<Error> firmware_file_problem(const Bytes &package)
{
    if (package.size() > FIRMWARE_MAX_FILE_SIZE)
        return Error(ErrorKind::FlashTooLarge);
    if (package.size() < FIRMWARE_HEADER_SIZE)
        return Error(ErrorKind::FlashTooShort, texts(package.size(), FIRMWARE_HEADER_SIZE));
    const size_t payload = package.size() - FIRMWARE_HEADER_SIZE;
    if (payload == 0)
        return Error(ErrorKind::FlashEmpty);
    const size_t pieces = (payload + CHUNK - 1) / CHUNK;
    if (pieces > FIRMWARE_MAX_PIECES)
        return Error(ErrorKind::FlashTooManyPieces,
                     texts(pieces, CHUNK, FIRMWARE_MAX_PIECES, FIRMWARE_MAX_PIECES * CHUNK));
    return std::nullopt;
}

std::string check_firmware_file(const Bytes &package)
{
    const auto problem = firmware_file_problem(package);
    return problem ? problem->what() : "";
}

Bytes firmware_uid(const Bytes &package)
{
    if (package.size() < 16)
        return {};
    return slice(package, 8, 8);
}

std::optional<std::string> format_build_time(uint64_t seconds)
{
    // Years 1970 to 9999: beyond, the date no longer has its four-digit form.
    constexpr uint64_t LAST = 253402300799ULL; // 9999-12-31 23:59:59
    if (seconds > LAST)
        return std::nullopt;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!gmtime_r(&t, &tm))
        return std::nullopt;
    char buf[32];
    if (std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm) == 0)
        return std::nullopt;
    return std::string(buf);
}

bool send_retries(NoltDevice &dev, const Bytes &data, int retries)
{
    if (data.size() != CHUNK)
        throw std::runtime_error("sending invalid data length");
    for (int attempt = 0; attempt < retries; ++attempt) {
        int written = -1;
        try {
            written = dev.send(data);
        } catch (const IOError &) {
            written = -1;
        }
        if (written == static_cast<int>(CHUNK + 1))
            return true;
        if (written >= 0)
            return false;
        clock::sleep_ms(10);
    }
    return false;
}

void cmd_flash(NoltDevice &device, const Bytes &firmware, bool enable_insecure, const FlashCallbacks &cb)
{
    try {
        if (firmware.size() < FIRMWARE_HEADER_SIZE)
            throw FlashFailure(ErrorKind::FlashSignature);
        bool signed_ok = false;
        for (const char *sig : SIGNATURES)
            signed_ok = signed_ok || std::memcmp(firmware.data(), sig, 8) == 0;
        if (!signed_ok)
            throw FlashFailure(ErrorKind::FlashSignature);

        const uint64_t built = get_le(firmware, 16, 8);
        if (auto date = format_build_time(built)) {
            cb.log(format("* Firmware build date: {} (UTC)", *date));
        } else {
            const std::string w = format("Warning: the build time {} is no valid date (seconds since "
                                         "1970-01-01 UTC); going on",
                                         built);
            log::warning(w);
            cb.log(format("* Firmware build date: {} (UTC, raw)", built));
            cb.log(w);
        }

        Bytes payload(firmware.begin() + FIRMWARE_HEADER_SIZE, firmware.end());
        const Bytes stored = slice(firmware, 32, 32);
        const Bytes digest = sha256(payload.data(), payload.size());
        if (digest != stored)
            throw FlashFailure(ErrorKind::FlashIntegrity, {hex_text(stored), hex_text(digest)});

        send_retries(device, kasu({0x00}));
        const Bytes version = read_reply(device, "version");
        cb.log(format("* Bootloader version: {}", version[0]));
        if (version[0] != 0 && version[0] != 1)
            throw FlashFailure(ErrorKind::FlashBootloaderVersion);

        send_retries(device, kasu({0x01}));
        Bytes uid = read_reply(device, "UID");
        uid.resize(8, 0);
        cb.log(format("* Nolt ID: {}", hex_text(uid)));
        if (uid == Bytes(8, 0xFF))
            cb.log("\n\n\n!!! WARNING !!!\nBootloader UID is not set, make sure to configure it before "
                   "releasing production firmware\n!!! WARNING !!!\n\n");
        const Bytes expected = firmware_uid(firmware);
        if (uid != expected)
            throw FlashFailure(ErrorKind::FlashOtherDevice, {hex_text(expected), hex_text(uid)});

        while (payload.size() % CHUNK != 0)
            payload.push_back(0);
        const size_t pieces = payload.size() / CHUNK;
        if (pieces == 0 || pieces > FIRMWARE_MAX_PIECES)
            throw FlashFailure(*firmware_file_problem(firmware));

        cb.log("Flashing...");
        send_retries(device,
                     kasu({0x02, static_cast<uint8_t>(pieces & 0xFF), static_cast<uint8_t>(pieces >> 8)}));
        size_t sent = 0;
        for (size_t i = 0; i < pieces; ++i) {
            if (!send_retries(device, slice(payload, i * CHUNK, CHUNK)))
                throw FlashFailure(ErrorKind::FlashSend);
            sent += CHUNK;
            cb.progress(static_cast<double>(sent) / static_cast<double>(payload.size()));
        }

        cb.log("Rebooting...");
        if (enable_insecure)
            send_retries(device, kasu({0x04}));
        send_retries(device, kasu({0x03}));
        cb.complete("Done!");
    } catch (const FlashFailure &e) {
        if (cb.failed)
            cb.failed(e);
        cb.error(e.what());
    } catch (const std::exception &e) {
        const Error failure(ErrorKind::FlashError, {}, e);
        if (cb.failed)
            cb.failed(failure);
        cb.error(failure.what());
    }
}

std::shared_ptr<NoltDevice> find_device_with_uid(NoltDevice::Kind kind, const Bytes &uid)
{
    for (const auto &d : find_nolt_devices(Json::object(), -1, -1, true))
        if (d->kind() == kind && d->get_uid() == uid)
            return d;
    return nullptr;
}

std::shared_ptr<NoltDevice> search_device_with_uid(NoltDevice::Kind kind, const Bytes &uid,
                                                   const FlashHooks &hooks)
{
    for (int attempt = 0; attempt < FIRMWARE_SEARCH_TRIES; ++attempt) {
        hooks.log("Looking for devices...");
        if (hooks.idle)
            hooks.idle();
        clock::sleep_ms(1000);
        if (auto found = find_device_with_uid(kind, uid))
            return found;
    }
    return nullptr;
}

namespace
{

// Locks the keyboard again on a road that already failed; a lock that fails
// too is only logged.
void lock_quietly(Keyboard &kb)
{
    try {
        kb.lock();
    } catch (const std::exception &e) {
        log::warning(format("the keyboard could not be locked again: {}", e.what()));
    }
}

// What a backup file is named after: the keyboard's product and its UID.
std::string backup_keyboard_name(const NoltKeyboard &device)
{
    std::string name = device.desc.product_string;
    if (device.keyboard && device.keyboard->keyboard_id)
        name += "-" + hex(*device.keyboard->keyboard_id, 16);
    return name;
}

} // namespace

LayoutKeeper default_layout_keeper()
{
    // The saved layout file carries the whole configuration across the flash.
    LayoutKeeper k;
    k.backup = [](Keyboard &kb) -> Bytes {
        const std::string file = kb.save_layout();
        return Bytes(file.begin(), file.end());
    };
    k.restore = [](Keyboard &kb, const Bytes &data) {
        const RestoreReport report = kb.restore_layout(std::string(data.begin(), data.end()));
        if (!report.complete()) {
            std::string lacking;
            for (const RestoreSkip &s : report.not_written)
                lacking += format("{}{} {}", lacking.empty() ? "" : ", ", s.count, s.what);
            throw Error(ErrorKind::KeyboardDidNotTake, texts(lacking));
        }
    };
    return k;
}

std::shared_ptr<NoltDevice> prepare_keyboard_flash(NoltKeyboard &device, const Bytes &package, bool backup,
                                                   const LayoutKeeper &keeper,
                                                   const std::function<void(Keyboard &)> &unlock,
                                                   const FlashHooks &hooks, FlashState &state)
{
    if (!device.keyboard) {
        fail_step(hooks, Error(ErrorKind::FlashNotLoaded));
        return nullptr;
    }
    Keyboard &kb = *device.keyboard;
    try {
        if (backup) {
            hooks.log("Backing up current layout...");
            state.layout_restore = keeper.backup(kb);
        }
        state.uid_restore = kb.get_uid();
        if (state.uid_restore != firmware_uid(package)) {
            fail_step(hooks, Error(ErrorKind::FlashUidMismatch));
            return nullptr;
        }
    } catch (const std::exception &e) {
        fail_step(hooks, Error(ErrorKind::FlashError, {}, e));
        return nullptr;
    }
    bool unlocked = false;
    try {
        unlock(kb);
        unlocked = true;
        // The new firmware clears the keyboard's memory: the backup is on disk
        // before the reboot, so that nothing that happens afterwards loses it.
        if (state.layout_restore) {
            try {
                state.backup_path = write_layout_backup(*state.layout_restore, backup_keyboard_name(device),
                                                        std::time(nullptr));
            } catch (const std::exception &e) {
                throw Error(ErrorKind::FlashBackupUnwritten, {}, e);
            }
            hooks.log(format("Layout backup written to {}", state.backup_path));
            if (hooks.backup_written)
                hooks.backup_written(state.backup_path);
        }
        hooks.log("Restarting in bootloader mode...");
        kb.reset();
        state.rebooted = true;
    } catch (const std::exception &e) {
        // Unlocked for the reboot alone: a keyboard that stayed is locked again.
        if (unlocked)
            lock_quietly(kb);
        fail_step(hooks, Error(ErrorKind::FlashError, {}, e));
        return nullptr;
    }
    auto boot = search_device_with_uid(NoltDevice::Kind::Bootloader, state.uid_restore, hooks);
    if (!boot) {
        fail_step(hooks, Error(ErrorKind::FlashNoBootloader, texts(FIRMWARE_SEARCH_TRIES)));
        return nullptr;
    }
    hooks.log(format("Found Nolt Bootloader device at {}", boot->desc.path));
    try {
        boot->open();
    } catch (const std::exception &e) {
        fail_step(hooks, Error(ErrorKind::FlashError, {}, e));
        return nullptr;
    }
    return boot;
}

bool restore_after_flash(FlashState &state, const LayoutKeeper &keeper, const FlashHooks &hooks,
                         std::shared_ptr<NoltDevice> *found)
{
    if (!state.layout_restore)
        return true;
    auto device = search_device_with_uid(NoltDevice::Kind::Keyboard, state.uid_restore, hooks);
    if (!device) {
        fail_step(hooks, Error(ErrorKind::FlashNoKeyboard, texts(FIRMWARE_SEARCH_TRIES)));
        return false;
    }
    if (found)
        *found = device;
    hooks.log(format("Found Nolt keyboard at {}", device->desc.path));
    auto &kb_device = static_cast<NoltKeyboard &>(*device);
    try {
        kb_device.open();
        if (!kb_device.keyboard)
            throw Error(ErrorKind::KeyboardNotLoaded);
        hooks.log("Restoring saved layout...");
        if (hooks.idle)
            hooks.idle();
        keeper.restore(*kb_device.keyboard, *state.layout_restore);
        kb_device.keyboard->lock();
    } catch (const std::exception &e) {
        // Started without the unlock for the restore: locked again whatever happened.
        if (kb_device.keyboard)
            lock_quietly(*kb_device.keyboard);
        kb_device.close();
        fail_step(hooks, state.backup_path.empty()
                             ? Error(ErrorKind::FlashRestoreFailed, {}, e)
                             : Error(ErrorKind::FlashRestoreFailedKept, {}, e, {state.backup_path}));
        return false;
    }
    kb_device.close();
    state.layout_restore.reset();
    hooks.log("Done!");
    return true;
}

} // namespace nolt
