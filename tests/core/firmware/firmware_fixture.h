// What the firmware-update tests share: packages built on the spot, a
// keyboard with its (not yet present) bootloader on the simulated bus, and a
// stand-in layout keeper that saves and restores the keymap and the macros
// through the keyboard's own operations.
#pragma once

#include "core/protocol/firmware_flash.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/wire.h"
#include "core/sim/bootloader_firmware.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nolt::test
{

constexpr uint64_t FLASH_UID = 0x1122334455667788ULL;
constexpr uint64_t BUILD_TIME = 1714552200; // 2024-05-01 08:30:00 UTC

inline Bytes sha256_of(const Bytes &data)
{
    Bytes md(32);
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md.data(), &len, EVP_sha256(), nullptr);
    return md;
}

inline Bytes uid_bytes(uint64_t uid)
{
    Bytes b(8, 0);
    store_le(b, 0, uid, 8);
    return b;
}

struct PackageRecipe {
    Bytes payload = Bytes(100, 0x5A);
    std::string signature = "NOLTFW01";
    Bytes uid = uid_bytes(FLASH_UID);
    uint64_t build_time = BUILD_TIME;
    bool bad_digest = false;
};

inline Bytes make_package(const PackageRecipe &recipe = {})
{
    Bytes pkg(64, 0);
    std::copy(recipe.signature.begin(), recipe.signature.begin() + 8, pkg.begin());
    std::copy(recipe.uid.begin(), recipe.uid.end(), pkg.begin() + 8);
    store_le(pkg, 16, recipe.build_time, 8);
    Bytes digest = sha256_of(recipe.payload);
    if (recipe.bad_digest)
        digest[0] ^= 0xFF;
    std::copy(digest.begin(), digest.end(), pkg.begin() + 32);
    pkg.insert(pkg.end(), recipe.payload.begin(), recipe.payload.end());
    return pkg;
}

inline Bytes payload_of(size_t n)
{
    Bytes p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>(i * 7 + 1);
    return p;
}

// The Demo 40 of the gallery, locked, and its bootloader, which appears when
// the keyboard reboots into it.
inline Json flash_keyboard(const Json &overlay = Json::object())
{
    Json d = {{"type", "keyboard"},
              {"definition", "../defs/demo40.json"},
              {"product_string", "Demo 40"},
              {"uid", "0x1122334455667788"},
              {"layers", 4},
              {"locked", true},
              {"unlock_counter", 3}};
    d.merge_patch(overlay);
    return d;
}
inline Json flash_bootloader(const Json &overlay = Json::object())
{
    Json d = {{"type", "bootloader"}, {"uid", "0x1122334455667788"}, {"present", false}};
    d.merge_patch(overlay);
    return d;
}

// Saves the keymap and the macros as JSON and writes them back with set_key
// and restore_macros, the operations the saved layout file is made of.
inline LayoutKeeper stand_in_keeper(int *backups = nullptr, int *restores = nullptr)
{
    LayoutKeeper k;
    k.backup = [backups](Keyboard &kb) {
        if (backups)
            ++*backups;
        Json keys = Json::array();
        for (const auto &[pos, code] : kb.image().layout)
            keys.push_back({std::get<0>(pos), std::get<1>(pos), std::get<2>(pos), code});
        const std::string text = Json{{"layout", keys}, {"macro", kb.save_macro()}}.dump();
        return Bytes(text.begin(), text.end());
    };
    k.restore = [restores](Keyboard &kb, const Bytes &data) {
        if (restores)
            ++*restores;
        const Json j = Json::parse(std::string(data.begin(), data.end()));
        for (const Json &k : j["layout"])
            kb.set_key(k[0].get<int>(), k[1].get<int>(), k[2].get<int>(), k[3].get<std::string>());
        kb.restore_macros(j["macro"]);
    };
    return k;
}

// The keyboard's memory as the firmware keeps it.
inline sim::PersistentState keyboard_memory(sim::SimBackend &sim, size_t device)
{
    sim::PersistentState s;
    sim.with_firmware(device,
                      [&](sim::Firmware &f) { s = dynamic_cast<sim::KeyboardFirmware &>(f).memory(); });
    return s;
}
inline bool keyboard_locked(sim::SimBackend &sim, size_t device)
{
    bool locked = false;
    sim.with_firmware(device,
                      [&](sim::Firmware &f) { locked = dynamic_cast<sim::KeyboardFirmware &>(f).locked(); });
    return locked;
}
inline Bytes bootloader_image(sim::SimBackend &sim, size_t device)
{
    Bytes image;
    sim.with_firmware(device,
                      [&](sim::Firmware &f) { image = dynamic_cast<sim::BootloaderFirmware &>(f).image(); });
    return image;
}

// Requests to `device` that follow the bootloader's "QZ" command byte.
inline size_t kasu_commands(sim::SimBackend &sim, size_t device, uint8_t command)
{
    return sim.count_requests(device, {'Q', 'Z', command});
}

// A data home of the test's own (XDG_DATA_HOME) for the time it lives, so
// that the layout backups of a flash never land in the user's folder.
class ScopedDataHome
{
  public:
    ScopedDataHome()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "nolt-data-XXXXXX").string();
        path = mkdtemp(tmpl.data()) ? tmpl : std::string();
        if (const char *old = std::getenv("XDG_DATA_HOME"))
            previous = old;
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~ScopedDataHome()
    {
        if (previous)
            setenv("XDG_DATA_HOME", previous->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScopedDataHome(const ScopedDataHome &) = delete;
    ScopedDataHome &operator=(const ScopedDataHome &) = delete;

    std::string backups() const { return path + "/Nolt/backups"; }
    // The backup files, by name.
    std::vector<std::string> files() const
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto &e : std::filesystem::directory_iterator(backups(), ec))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string path;
    std::optional<std::string> previous;
};

} // namespace nolt::test
