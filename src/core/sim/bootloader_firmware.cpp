#include "core/sim/bootloader_firmware.h"

#include "core/json_parse.h"
#include "core/log.h"
#include "core/protocol/wire.h"
#include "core/sim/scenario_reader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace nolt::sim
{
namespace
{

Bytes from_hex(const std::string &text)
{
    if (text.size() % 2 != 0)
        throw std::runtime_error("\"image\" has an odd number of hexadecimal digits");
    std::optional<Bytes> out = bytes_from_hex(text);
    if (!out)
        throw std::runtime_error("\"image\" holds a character that is no hexadecimal digit");
    return *out;
}

bool is_command(const Bytes &req, uint8_t command)
{
    return req.size() >= 3 && req[0] == 'Q' && req[1] == 'Z' && req[2] == command;
}

} // namespace

BootloaderConfig parse_bootloader_config(ScenarioObject &d, const std::string &base_dir)
{
    BootloaderConfig c;
    c.uid = d.whole_u64("uid", 0);
    c.version = static_cast<uint8_t>(d.whole("version", 1, 0, 255));
    if (const Json *sf = d.get("state_file")) {
        if (!sf->is_string() || sf->get<std::string>().empty())
            throw ScenarioError(d.path_of("state_file") + " must be a path, not " + value_text(*sf));
        c.state_file = resolve_path(base_dir, sf->get<std::string>());
    }
    // Firmware faults; the transport faults of the same object are the backend's.
    if (ScenarioObject *f = d.object("faults")) {
        if (const Json *list = f->array("piece_failures")) {
            for (size_t i = 0; i < list->size(); ++i) {
                ScenarioObject e((*list)[i], index_path(f->path_of("piece_failures"), i));
                BootloaderConfig::PieceFailure pf;
                pf.piece = static_cast<int>(e.whole("piece", 0, 0, 65534));
                pf.times = static_cast<int>(e.whole("times", 1, 0, 0x7FFFFFFF));
                e.finish();
                c.piece_failures.push_back(pf);
            }
        }
        c.hang_after = static_cast<int>(f->whole("hang_after", -1, -1, 0x7FFFFFFF));
        c.keyboard_stays_away = f->flag("keyboard_stays_away", false);
    }
    return c;
}

BootloaderFirmware::BootloaderFirmware(BootloaderConfig config) : config_(std::move(config))
{
    if (!config_.state_file.empty()) {
        std::error_code absent;
        if (std::filesystem::exists(config_.state_file, absent)) {
            try {
                const Json j = parse_json(read_text_file(config_.state_file));
                if (!j.is_object() || !j.contains("image") || !j["image"].is_string())
                    throw std::runtime_error("must be an object with an \"image\" text");
                image_ = from_hex(j["image"].get<std::string>());
            } catch (const std::exception &e) {
                throw std::runtime_error("state file " + config_.state_file + ": " + e.what());
            }
        }
    }
    failures_left_ = config_.piece_failures;
    hang_countdown_ = config_.hang_after;
    power_cycle();
}

void BootloaderFirmware::power_cycle()
{
    // A half-written image stays half-written; what the host announced and
    // sent since power-up is forgotten.
    announced_ = 0;
    received_ = 0;
    incoming_.clear();
    insecure_ = false;
    new_image_ = false;
    disconnect_ = false;
    hung_ = false;
}

bool BootloaderFirmware::refuse_write(const Bytes &)
{
    if (hung_)
        return true;
    if (!flashing())
        return false;
    for (auto &f : failures_left_)
        if (f.piece == received_ && f.times > 0) {
            --f.times;
            return true;
        }
    return false;
}

std::optional<Bytes> BootloaderFirmware::handle(const Bytes &req)
{
    if (hang_countdown_ == 0)
        hung_ = true;
    if (hung_)
        return std::nullopt;
    if (hang_countdown_ > 0)
        --hang_countdown_;

    // While flashing, every message is the next piece, whatever its bytes.
    if (flashing()) {
        Bytes piece(req.begin(), req.begin() + static_cast<std::ptrdiff_t>(std::min(PIECE, req.size())));
        piece.resize(PIECE, 0);
        incoming_.insert(incoming_.end(), piece.begin(), piece.end());
        if (++received_ == announced_) {
            image_ = std::move(incoming_);
            incoming_.clear();
            new_image_ = true;
            persist();
        }
        return std::nullopt;
    }
    if (is_command(req, 0x00)) {
        Bytes reply(8, 0);
        reply[0] = config_.version;
        return reply;
    }
    if (is_command(req, 0x01)) {
        Bytes reply(8, 0);
        store_le(reply, 0, config_.uid, 8);
        return reply;
    }
    if (is_command(req, 0x02) && req.size() >= 5) {
        announced_ = req[3] | (req[4] << 8);
        received_ = 0;
        incoming_.clear();
        if (announced_ == 0) {
            image_.clear();
            new_image_ = true;
            persist();
        }
        return std::nullopt;
    }
    if (is_command(req, 0x04)) {
        insecure_ = true;
        return std::nullopt;
    }
    if (is_command(req, 0x03)) {
        disconnect_ = true;
        return std::nullopt;
    }
    return std::nullopt; // a real bootloader ignores what it does not know
}

bool BootloaderFirmware::take_disconnect()
{
    const bool d = disconnect_;
    disconnect_ = false;
    return d;
}

void BootloaderFirmware::persist()
{
    if (config_.state_file.empty())
        return;
    const std::string tmp = config_.state_file + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << Json{{"image", hex_text(image_)}}.dump(1) << "\n";
        if (!out) {
            log::warning("simulated bootloader: cannot write its state file " + tmp);
            return;
        }
    }
    if (std::rename(tmp.c_str(), config_.state_file.c_str()) != 0)
        log::warning("simulated bootloader: cannot replace its state file " + config_.state_file);
}

} // namespace nolt::sim
