#include "core/protocol/config_history.h"

#include "core/device/util.h"
#include "core/format.h"
#include "core/protocol/edit.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/layout_backup.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace nolt
{
namespace
{

constexpr const char *META_FILE = "keyboard.json";
constexpr const char *LIGHTING_MEMBER = ", \"lighting\": ";
constexpr int64_t DAY_MS = 86400000;
// A snapshot file larger than the largest layout file (with its lighting) is no snapshot.
constexpr size_t SNAPSHOT_MAX_BYTES = LAYOUT_FILE_MAX_BYTES + 4096;

std::string hex16(const std::string &text)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), md, &len, EVP_sha256(), nullptr) != 1)
        throw HistoryError("the keyboard's identity could not be hashed");
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < 8; ++i) {
        out += digits[md[i] >> 4];
        out += digits[md[i] & 15];
    }
    return out;
}

bool is_key(const std::string &name)
{
    return name.size() == 16 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// "<digits>.nlt": the time the snapshot was taken, in milliseconds.
std::optional<int64_t> snapshot_time(const std::string &name)
{
    if (name.size() < 5 || name.size() > 23 || name.compare(name.size() - 4, 4, ".nlt") != 0)
        return std::nullopt;
    int64_t t = 0;
    for (size_t i = 0; i + 4 < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        t = t * 10 + (name[i] - '0');
    }
    return t;
}

std::vector<std::string> folder_names(const std::string &folder)
{
    std::vector<std::string> out;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return out;
    while (const dirent *e = ::readdir(dir))
        if (e->d_name[0] != '.')
            out.emplace_back(e->d_name);
    ::closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> read_small_file(const std::string &path, size_t limit)
{
    struct stat st {
    };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || size_t(st.st_size) > limit)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes through the atomic writer and makes the file owner-only; the
// reasons of a failure become one HistoryError.
void write_private(const std::string &path, const std::string &text)
{
    try {
        write_file_atomically(path, text);
    } catch (const std::exception &e) {
        throw HistoryError(e.what());
    }
    ::chmod(path.c_str(), 0600);
}

std::string iso_time(int64_t ms)
{
    const std::time_t t = std::time_t(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char out[32], full[48];
    std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(full, sizeof full, "%s.%03dZ", out, int(ms % 1000));
    return full;
}

// The local calendar day of a time, as one number.
int local_day(int64_t ms)
{
    const std::time_t t = std::time_t(ms / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

int64_t system_now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Json lighting_values(const Keyboard &kb)
{
    const KeyboardImage &im = kb.image();
    Json o = Json::object();
    if (kb.lighting_qmk_rgblight)
        o["underglow"] = {{"brightness", im.underglow_brightness},
                          {"effect", im.underglow_effect},
                          {"effect_speed", im.underglow_effect_speed},
                          {"hue", im.underglow_color.first},
                          {"saturation", im.underglow_color.second}};
    if (kb.lighting_qmk_backlight)
        o["backlight"] = {{"brightness", im.backlight_brightness}, {"effect", im.backlight_effect}};
    if (kb.lighting_noltrgb)
        o["noltrgb"] = {{"mode", im.rgb_mode},
                        {"speed", im.rgb_speed},
                        {"hsv", {std::get<0>(im.rgb_hsv), std::get<1>(im.rgb_hsv), std::get<2>(im.rgb_hsv)}}};
    return o;
}

// A value of the lighting member: a whole number up to `max`, or -1 (not read).
int lighting_number(const Json &obj, const char *system, const char *member, int max)
{
    const auto it = obj.find(member);
    if (it == obj.end())
        return -1;
    if (!it->is_number_integer() || it->get<int64_t>() < -1 || it->get<int64_t>() > max)
        throw HistoryError(format("lighting.{}.{}: not a whole number from 0 to {}", system, member, max));
    return it->get<int>();
}

} // namespace

KeyboardIdentity keyboard_identity(const Keyboard &kb, const DeviceDesc &desc)
{
    KeyboardIdentity id;
    id.vendor_id = desc.vendor_id;
    id.product_id = desc.product_id;
    id.serial_number = desc.serial_number;
    id.uid = kb.keyboard_id;
    const auto name = kb.definition.is_object() ? kb.definition.find("name") : Json::const_iterator{};
    id.name = kb.definition.is_object() && name != kb.definition.end() && name->is_string()
                  ? name->get<std::string>()
                  : desc.product_string;
    if (kb.keyboard_id && !is_example_uid(*kb.keyboard_id))
        id.key = hex16(format("uid:{}", *kb.keyboard_id));
    else
        id.key = hex16(format("usb:{}:{}:{}:{}", desc.vendor_id, desc.product_id, desc.serial_number,
                              hex16(kb.definition.dump())));
    return id;
}

std::string snapshot_text(const Keyboard &kb)
{
    std::string text = kb.save_layout();
    if (text.empty() || text.back() != '}')
        throw HistoryError("the layout file of the keyboard is not an object");
    text.pop_back();
    text += LIGHTING_MEMBER;
    text += lighting_values(kb).dump();
    text += '}';
    return text;
}

Json HistoryEntry::to_json() const
{
    return {{"id", id},
            {"time", iso_time(time_ms)},
            {"keyboard", name},
            {"uid", uid ? Json(*uid) : Json(-1)},
            {"file", file},
            {"bytes", bytes},
            {"kind", backup ? "flash backup" : "snapshot"}};
}

Json HistoryRestoreReport::to_json() const
{
    Json out = layout.to_json();
    out["lighting"] = lighting;
    return out;
}

size_t restore_lighting(Keyboard &kb, const Json &lighting, bool dry_run)
{
    if (lighting.is_null())
        return 0;
    if (!lighting.is_object())
        throw HistoryError("lighting: not an object");
    const KeyboardImage &im = kb.image();
    std::vector<LightingEdit> edits;
    if (const auto u = lighting.find("underglow");
        u != lighting.end() && u->is_object() && kb.lighting_qmk_rgblight) {
        const int b = lighting_number(*u, "underglow", "brightness", 255);
        const int e = lighting_number(*u, "underglow", "effect", 255);
        const int s = lighting_number(*u, "underglow", "effect_speed", 255);
        const int h = lighting_number(*u, "underglow", "hue", 255);
        const int sat = lighting_number(*u, "underglow", "saturation", 255);
        if (b >= 0 && h >= 0 && sat >= 0 &&
            (b != im.underglow_brightness || std::make_pair(h, sat) != im.underglow_color))
            edits.push_back({LightingValue::UnderglowColor, h, sat, b});
        if (e >= 0 && e != im.underglow_effect)
            edits.push_back({LightingValue::UnderglowEffect, e});
        if (s >= 0 && s != im.underglow_effect_speed)
            edits.push_back({LightingValue::UnderglowEffectSpeed, s});
    }
    if (const auto l = lighting.find("backlight");
        l != lighting.end() && l->is_object() && kb.lighting_qmk_backlight) {
        const int b = lighting_number(*l, "backlight", "brightness", 255);
        const int e = lighting_number(*l, "backlight", "effect", 255);
        if (b >= 0 && b != im.backlight_brightness)
            edits.push_back({LightingValue::BacklightBrightness, b});
        if (e >= 0 && e != im.backlight_effect)
            edits.push_back({LightingValue::BacklightEffect, e});
    }
    if (const auto r = lighting.find("noltrgb");
        r != lighting.end() && r->is_object() && kb.lighting_noltrgb) {
        const int m = lighting_number(*r, "noltrgb", "mode", 0xFFFF);
        const int s = lighting_number(*r, "noltrgb", "speed", 255);
        if (m >= 0 && m != im.rgb_mode)
            edits.push_back({LightingValue::RgbMode, m});
        if (s >= 0 && s != im.rgb_speed)
            edits.push_back({LightingValue::RgbSpeed, s});
        if (const auto hsv = r->find("hsv"); hsv != r->end()) {
            if (!hsv->is_array() || hsv->size() != 3)
                throw HistoryError("lighting.noltrgb.hsv: not three numbers");
            int v[3];
            for (int i = 0; i < 3; ++i) {
                const Json &x = (*hsv)[size_t(i)];
                if (!x.is_number_integer() || x.get<int64_t>() < 0 || x.get<int64_t>() > 255)
                    throw HistoryError("lighting.noltrgb.hsv: not three numbers from 0 to 255");
                v[i] = x.get<int>();
            }
            if (std::make_tuple(v[0], v[1], v[2]) != im.rgb_hsv)
                edits.push_back({LightingValue::RgbColor, v[0], v[1], v[2]});
        }
    }
    if (dry_run || edits.empty())
        return edits.size();
    for (const LightingEdit &e : edits)
        kb.apply(e);
    kb.save_rgb();
    return edits.size();
}

ConfigHistory::ConfigHistory(std::string folder, std::string backup_folder, Now now,
                             HistoryRetention retention)
    : folder_(std::move(folder)), backup_folder_(std::move(backup_folder)), now_(std::move(now)),
      retention_(retention)
{
    if (backup_folder_.empty()) {
        const size_t slash = folder_.find_last_of('/');
        backup_folder_ =
            (slash == std::string::npos ? std::string(".") : folder_.substr(0, slash)) + "/backups";
    }
    if (!now_)
        now_ = system_now;
}

std::string ConfigHistory::default_folder()
{
    return nolt_data_folder() + "/history";
}

std::optional<HistoryEntry> ConfigHistory::record(const Keyboard &kb, const DeviceDesc &desc)
{
    return record(keyboard_identity(kb, desc), snapshot_text(kb));
}

std::optional<HistoryEntry> ConfigHistory::record(const KeyboardIdentity &id, const std::string &text)
{
    if (folder_.empty() || folder_[0] != '/')
        throw HistoryError(format("{}: the history folder is not an absolute path", folder_));
    const std::string dir = folder_ + "/" + id.key;
    try {
        make_private_folders(dir);
    } catch (const std::exception &e) {
        throw HistoryError(e.what());
    }
    const Json meta = {{"name", id.name},
                       {"uid", id.uid ? Json(*id.uid) : Json(-1)},
                       {"vendor_id", id.vendor_id},
                       {"product_id", id.product_id},
                       {"serial_number", id.serial_number}};
    const std::string meta_text = meta.dump();
    if (read_small_file(dir + "/" + META_FILE, 1u << 16) != meta_text)
        write_private(dir + "/" + META_FILE, meta_text);

    const auto existing = snapshots(id.key);
    int64_t t = now_();
    if (!existing.empty()) {
        if (read_small_file(existing.front().file, SNAPSHOT_MAX_BYTES) == text)
            return std::nullopt;
        // Ids follow the order in which snapshots were taken, even when the clock goes back.
        t = std::max(t, existing.front().time_ms + 1);
    }
    std::string path;
    for (;; ++t) {
        path = format("{}/{}.nlt", dir, t);
        struct stat st {
        };
        if (::lstat(path.c_str(), &st) != 0)
            break;
    }
    write_private(path, text);
    prune();
    HistoryEntry e;
    e.id = format("{}-{}", id.key, t);
    e.time_ms = t;
    e.keyboard = id.key;
    e.name = id.name;
    e.uid = id.uid;
    e.file = path;
    e.bytes = text.size();
    return e;
}

std::vector<HistoryEntry> ConfigHistory::snapshots(const std::string &keyboard) const
{
    std::vector<HistoryEntry> out;
    if (!is_key(keyboard))
        return out;
    const std::string dir = folder_ + "/" + keyboard;
    std::string name;
    std::optional<uint64_t> uid;
    if (const auto meta_text = read_small_file(dir + "/" + META_FILE, 1u << 16)) {
        const Json meta = Json::parse(*meta_text, nullptr, false);
        if (meta.is_object()) {
            if (meta.contains("name") && meta["name"].is_string())
                name = meta["name"].get<std::string>();
            if (meta.contains("uid") && meta["uid"].is_number_unsigned())
                uid = meta["uid"].get<uint64_t>();
        }
    }
    for (const std::string &file : folder_names(dir)) {
        const auto t = snapshot_time(file);
        struct stat st {
        };
        const std::string path = dir + "/" + file;
        if (!t || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        HistoryEntry e;
        e.id = format("{}-{}", keyboard, *t);
        e.time_ms = *t;
        e.keyboard = keyboard;
        e.name = name;
        e.uid = uid;
        e.file = path;
        e.bytes = uint64_t(st.st_size);
        out.push_back(std::move(e));
    }
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.time_ms > b.time_ms; });
    return out;
}

std::vector<HistoryEntry> ConfigHistory::backups() const
{
    std::vector<HistoryEntry> out;
    for (const std::string &file : folder_names(backup_folder_)) {
        if (file.size() < 5 || file.compare(file.size() - 4, 4, ".nlt") != 0)
            continue;
        const std::string path = backup_folder_ + "/" + file;
        struct stat st {
        };
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        HistoryEntry e;
        e.id = "backup-" + file.substr(0, file.size() - 4);
        e.time_ms = int64_t(st.st_mtime) * 1000;
        e.name = file.substr(0, file.size() - 4);
        e.file = path;
        e.bytes = uint64_t(st.st_size);
        e.backup = true;
        if (const auto text = read_small_file(path, LAYOUT_FILE_MAX_BYTES)) {
            const Json doc = Json::parse(*text, nullptr, false);
            if (doc.is_object() && doc.contains("uid") && doc["uid"].is_number_unsigned())
                e.uid = doc["uid"].get<uint64_t>();
        }
        out.push_back(std::move(e));
    }
    return out;
}

std::vector<HistoryEntry> ConfigHistory::list(const std::optional<std::string> &keyboard) const
{
    std::vector<HistoryEntry> out;
    if (keyboard) {
        out = snapshots(*keyboard);
        // The flash backups of a keyboard known by its UID.
        std::optional<uint64_t> uid;
        if (!out.empty() && out.front().uid && !is_example_uid(*out.front().uid) &&
            hex16(format("uid:{}", *out.front().uid)) == *keyboard)
            uid = out.front().uid;
        if (uid)
            for (auto &b : backups())
                if (b.uid == uid)
                    out.push_back(std::move(b));
    } else {
        for (const std::string &key : folder_names(folder_))
            for (auto &e : snapshots(key))
                out.push_back(std::move(e));
        for (auto &b : backups())
            out.push_back(std::move(b));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto &a, const auto &b) { return a.time_ms > b.time_ms; });
    return out;
}

std::vector<std::string> ConfigHistory::keyboards_matching(const DeviceDesc &desc) const
{
    std::vector<std::string> out;
    for (const std::string &key : folder_names(folder_)) {
        if (!is_key(key))
            continue;
        const auto text = read_small_file(folder_ + "/" + key + "/" + META_FILE, 1u << 16);
        const Json meta = text ? Json::parse(*text, nullptr, false) : Json();
        if (meta.is_object() && meta.value("vendor_id", -1) == desc.vendor_id &&
            meta.value("product_id", -1) == desc.product_id &&
            meta.value("serial_number", std::string("\x01")) == desc.serial_number)
            out.push_back(key);
    }
    return out;
}

std::optional<HistoryEntry> ConfigHistory::find(const std::string &id) const
{
    if (id.rfind("backup-", 0) == 0) {
        for (auto &b : backups())
            if (b.id == id)
                return b;
        return std::nullopt;
    }
    const size_t dash = id.find('-');
    if (dash == std::string::npos)
        return std::nullopt;
    for (auto &e : snapshots(id.substr(0, dash)))
        if (e.id == id)
            return e;
    return std::nullopt;
}

std::string ConfigHistory::read(const std::string &id) const
{
    const auto e = find(id);
    if (!e)
        throw HistoryError(format("no snapshot \"{}\" in the history", id));
    const auto text = read_small_file(e->file, SNAPSHOT_MAX_BYTES);
    if (!text)
        throw HistoryError(format("{}: the snapshot could not be read", e->file));
    return *text;
}

void ConfigHistory::export_to(const std::string &id, const std::string &file) const
{
    std::string text = read(id);
    // The lighting member is always the last one: cut it off to get the layout file back as it was saved.
    if (const size_t at = text.rfind(LIGHTING_MEMBER); at != std::string::npos)
        text = text.substr(0, at) + "}";
    parse_layout_file(text);
    write_file_atomically(file, text);
}

HistoryRestoreReport ConfigHistory::restore(Keyboard &kb, const DeviceDesc &desc, const std::string &id,
                                            bool dry_run)
{
    const Json doc = parse_layout_file(read(id));
    const Json lighting = doc.contains("lighting") ? doc["lighting"] : Json();
    HistoryRestoreReport report;
    // Checks the lighting member before anything is written.
    restore_lighting(kb, lighting, true);
    if (dry_run) {
        report.layout = restore_layout_document(kb, doc, true);
        report.lighting = restore_lighting(kb, lighting, true);
        return report;
    }
    record(kb, desc);
    Keyboard::Step step(kb, {"Restore from the configuration history", {}});
    report.layout = restore_layout_document(kb, doc, false);
    report.lighting = restore_lighting(kb, lighting, false);
    return report;
}

size_t ConfigHistory::clear(const std::optional<std::string> &keyboard)
{
    size_t removed = 0;
    std::vector<std::string> keys;
    if (keyboard)
        keys.push_back(*keyboard);
    else
        keys = folder_names(folder_);
    for (const std::string &key : keys) {
        if (!is_key(key))
            continue;
        for (const auto &e : snapshots(key)) {
            if (::unlink(e.file.c_str()) != 0)
                throw HistoryError(format("{}: {}", e.file, std::strerror(errno)));
            ++removed;
        }
        const std::string dir = folder_ + "/" + key;
        ::unlink((dir + "/" + META_FILE).c_str());
        ::rmdir(dir.c_str());
    }
    return removed;
}

void ConfigHistory::prune()
{
    const int64_t now = now_();
    std::vector<HistoryEntry> kept;
    std::set<std::string> newest_ids;
    for (const std::string &key : folder_names(folder_)) {
        const auto all = snapshots(key);
        if (all.empty())
            continue;
        newest_ids.insert(all.front().id);
        std::set<int> days_seen;
        for (size_t i = 0; i < all.size(); ++i) {
            const HistoryEntry &e = all[i];
            bool keep = i < retention_.newest;
            if (e.time_ms >= now - retention_.days * DAY_MS && days_seen.insert(local_day(e.time_ms)).second)
                keep = true; // newest first: the first of a day is its last
            if (keep)
                kept.push_back(e);
            else if (::unlink(e.file.c_str()) != 0 && errno != ENOENT)
                throw HistoryError(format("{}: {}", e.file, std::strerror(errno)));
        }
    }
    uint64_t total = 0;
    for (const auto &e : kept)
        total += e.bytes;
    if (total <= retention_.max_total_bytes)
        return;
    // Beyond the size cap the oldest go first; each keyboard keeps its newest.
    std::sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a.time_ms < b.time_ms; });
    for (const auto &e : kept) {
        if (total <= retention_.max_total_bytes)
            break;
        if (newest_ids.count(e.id))
            continue;
        if (::unlink(e.file.c_str()) != 0 && errno != ENOENT)
            throw HistoryError(format("{}: {}", e.file, std::strerror(errno)));
        total -= e.bytes;
    }
}

} // namespace nolt
