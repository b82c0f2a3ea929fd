#include "core/protocol/settings.h"

#include "core/error.h"
#include "core/file_read.h"
#include "core/format.h"
#include "core/json_parse.h"
#include "core/log.h"
#include "core/protocol/constants.h"
#include "core/protocol/wire.h"
#include "core/resources.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace nolt
{
namespace
{

std::mutex g_schema_mutex;
std::shared_ptr<const SettingsSchema> g_schema;

// Schema files are small; anything far larger is not one.
constexpr size_t MAX_SCHEMA_SIZE = 1u << 20;

uint64_t width_limit(int width)
{
    return width >= 4 ? 0xFFFFFFFFull : (1ull << (8 * width)) - 1;
}

class SchemaReader
{
  public:
    explicit SchemaReader(std::string source) : source_(std::move(source)) {}

    [[noreturn]] void fail(const std::string &where, const std::string &what) const
    {
        throw std::runtime_error(format("{}: {}: {}", source_, where, what));
    }

    const Json &member(const Json &obj, const char *name, const std::string &where) const
    {
        auto it = obj.find(name);
        if (it == obj.end())
            fail(where, format("lacks \"{}\"", name));
        return *it;
    }

    std::string text(const Json &obj, const char *name, const std::string &where) const
    {
        const Json &v = member(obj, name, where);
        if (!v.is_string())
            fail(where, format("\"{}\" must be text, not {}", name, v.dump()));
        return v.get<std::string>();
    }

    int64_t whole(const Json &obj, const char *name, const std::string &where, int64_t fallback, int64_t lo,
                  int64_t hi, bool required) const
    {
        auto it = obj.find(name);
        if (it == obj.end()) {
            if (required)
                fail(where, format("lacks \"{}\"", name));
            return fallback;
        }
        if (!it->is_number_integer())
            fail(where, format("\"{}\" must be a whole number, not {}", name, it->dump()));
        const bool is_unsigned = it->is_number_unsigned();
        const int64_t v = is_unsigned && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)
                              ? INT64_MAX
                              : it->get<int64_t>();
        if (v < lo || v > hi)
            fail(where, format("\"{}\" is {}, outside {} to {}", name, it->dump(), lo, hi));
        return v;
    }

    void only(const Json &obj, const std::set<std::string> &allowed, const std::string &where) const
    {
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (!allowed.count(it.key()))
                fail(where, format("unknown member \"{}\"", it.key()));
    }

  private:
    std::string source_;
};

} // namespace

SettingsSchema SettingsSchema::parse(const std::string &text, const std::string &source)
{
    Json doc;
    try {
        doc = parse_json(text);
    } catch (const Json::exception &e) {
        throw std::runtime_error(format("{}: not valid JSON: {}", source, e.what()));
    } catch (const std::runtime_error &e) {
        throw std::runtime_error(format("{}: {}", source, e.what()));
    }
    SchemaReader r(source);
    if (!doc.is_object())
        r.fail("the top level", "must be an object with \"tabs\"");
    const Json &tabs = r.member(doc, "tabs", "the top level");
    if (!tabs.is_array())
        r.fail("\"tabs\"", "must be an array");

    SettingsSchema schema;
    for (size_t t = 0; t < tabs.size(); ++t) {
        const std::string tab_where = format("tabs[{}]", t);
        const Json &tab = tabs[t];
        if (!tab.is_object())
            r.fail(tab_where, "must be an object");
        r.only(tab, {"name", "fields"}, tab_where);
        SettingsTab st;
        st.name = r.text(tab, "name", tab_where);
        const Json &fields = r.member(tab, "fields", tab_where);
        if (!fields.is_array())
            r.fail(tab_where, "\"fields\" must be an array");
        for (size_t f = 0; f < fields.size(); ++f) {
            SettingField field;
            field.where = format("{}.fields[{}]", tab_where, f);
            const Json &obj = fields[f];
            if (!obj.is_object())
                r.fail(field.where, "must be an object");
            // Names the field by its place, its qsid and its title from here on.
            field.qsid = static_cast<uint16_t>(r.whole(obj, "qsid", field.where, 0, 0, QSID_NONE - 1, true));
            field.where += format(" (qsid {})", field.qsid);
            field.title = r.text(obj, "title", field.where);
            field.where = format("{} \"{}\"", field.where, field.title);
            field.type = r.text(obj, "type", field.where);
            if (field.type == "boolean") {
                r.only(obj, {"qsid", "type", "title", "bit", "width"}, field.where);
                field.width = static_cast<int>(r.whole(obj, "width", field.where, 1, 1, 4, false));
                field.bit =
                    static_cast<int>(r.whole(obj, "bit", field.where, 0, 0, 8 * field.width - 1, false));
            } else if (field.type == "integer") {
                r.only(obj, {"qsid", "type", "title", "min", "max", "width"}, field.where);
                field.width = static_cast<int>(r.whole(obj, "width", field.where, 0, 1, 4, true));
                // Number inputs hold up to 2^31 - 1.
                const int64_t top =
                    std::min<int64_t>(static_cast<int64_t>(width_limit(field.width)), INT32_MAX);
                field.min = r.whole(obj, "min", field.where, 0, 0, top, true);
                field.max = r.whole(obj, "max", field.where, 0, 0, top, true);
                if (field.min > field.max)
                    r.fail(field.where, format("\"min\" {} is above \"max\" {}", field.min, field.max));
            } else {
                r.fail(field.where, format("unsupported field type: {}", Json(field.type).dump()));
            }

            auto &same = schema.qsid_fields[field.qsid];
            if (!same.empty()) {
                const SettingField &first = same.front();
                if (first.type != field.type)
                    r.fail(field.where,
                           format("qsid {} is already {} field {}", field.qsid,
                                  first.type == "integer" ? "an integer" : "a boolean", first.where));
                if (field.type == "integer")
                    r.fail(field.where,
                           format("qsid {} already has its integer field {}", field.qsid, first.where));
                if (first.width != field.width)
                    r.fail(field.where, format("width {} contradicts width {} of {}", field.width,
                                               first.width, first.where));
                for (const SettingField &other : same)
                    if (other.bit == field.bit)
                        r.fail(field.where,
                               format("bit {} of qsid {} is already {}", field.bit, field.qsid, other.where));
            }
            same.push_back(field);
            st.fields.push_back(std::move(field));
        }
        schema.tabs.push_back(std::move(st));
    }
    return schema;
}

SettingsSchema SettingsSchema::load_file(const std::string &path)
{
    std::string text;
    try {
        text = read_regular_file(path, MAX_SCHEMA_SIZE);
    } catch (const FileReadError &e) {
        if (e.reason == FileReadError::Reason::TooLarge)
            throw std::runtime_error(format("{}: larger than {} bytes", path, MAX_SCHEMA_SIZE));
        if (e.reason == FileReadError::Reason::Unreadable)
            throw std::runtime_error(format("cannot read the settings schema {}", path));
        throw std::runtime_error(format("cannot read the settings schema {}: it {}", path, e.what()));
    }
    return parse(text, path);
}

bool SettingsSchema::is_qsid_supported(uint32_t qsid) const
{
    return qsid <= 0xFFFF && qsid_fields.count(static_cast<uint16_t>(qsid)) > 0;
}

int SettingsSchema::width_of(uint16_t qsid) const
{
    auto it = qsid_fields.find(qsid);
    if (it == qsid_fields.end() || it->second.empty())
        throw std::runtime_error(format("unknown setting {}", qsid));
    const SettingField &first = it->second.front();
    if (first.type != "boolean" && first.type != "integer")
        throw std::runtime_error("unsupported field");
    return first.width;
}

Bytes SettingsSchema::qsid_serialize(uint16_t qsid, uint32_t value) const
{
    const int width = width_of(qsid);
    if (value > width_limit(width))
        throw Error(ErrorKind::SettingTooWide, texts(value, qsid, width));
    Bytes out(static_cast<size_t>(width), 0);
    store_le(out, 0, value, static_cast<size_t>(width));
    return out;
}

uint32_t SettingsSchema::qsid_deserialize(uint16_t qsid, const Bytes &data, size_t offset) const
{
    return static_cast<uint32_t>(get_le(data, offset, static_cast<size_t>(width_of(qsid))));
}

void set_settings_schema(std::shared_ptr<const SettingsSchema> schema)
{
    std::lock_guard<std::mutex> lock(g_schema_mutex);
    g_schema = std::move(schema);
}

std::string default_settings_schema_path()
{
    const std::string dir = program_dir();
    if (dir.empty())
        return {};
    return (std::filesystem::path(find_resource_dir(dir)) / QMK_SETTINGS_FILE).string();
}

std::shared_ptr<const SettingsSchema> settings_schema()
{
    std::lock_guard<std::mutex> lock(g_schema_mutex);
    if (!g_schema) {
        // The schema shipped beside the program, unless one was set; without
        // that file no setting is known.
        const std::string path = default_settings_schema_path();
        std::error_code ec;
        if (!path.empty() && std::filesystem::exists(path, ec))
            g_schema = std::make_shared<const SettingsSchema>(SettingsSchema::load_file(path));
        else
            g_schema = std::make_shared<const SettingsSchema>();
    }
    return g_schema;
}

void ProtocolSettings::reload_settings()
{
    image_.settings.clear();
    supported_settings.clear();
    if (nolt_protocol < NOLT_PROTOCOL_QMK_SETTINGS)
        return;

    uint32_t q = 0;
    int pages = 0;
    while (q != QSID_NONE) {
        if (pages == QMK_SETTINGS_MAX_QUERY_PAGES) {
            log::warning(format("the keyboard did not end its list of settings after {} pages; "
                                "using the {} settings read so far",
                                pages, supported_settings.size()));
            break;
        }
        ++pages;
        Bytes req{CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_QUERY};
        put_le16(req, q);
        const Bytes reply = send(req);
        for (size_t at = 0; at + 1 < 32; at += 2) {
            const auto v = static_cast<uint32_t>(get_le(reply, at, 2));
            q = std::max(q, v);
            if (v != QSID_NONE)
                supported_settings.insert(static_cast<uint16_t>(v));
        }
    }

    const auto schema = settings_schema();
    for (uint16_t qsid : supported_settings) {
        if (!schema->is_qsid_supported(qsid))
            continue;
        Bytes req{CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_GET};
        put_le16(req, qsid);
        const Bytes reply = send(req);
        if (!reply.empty() && reply[0] == 0)
            image_.settings[qsid] = schema->qsid_deserialize(qsid, reply, 1);
    }
}

Json ProtocolSettings::save_settings() const
{
    Json out = Json::object();
    for (const auto &[qsid, value] : image_.settings)
        out[std::to_string(qsid)] = value;
    return out;
}

std::vector<std::pair<uint16_t, uint32_t>> ProtocolSettings::check_settings(const Json &saved,
                                                                            size_t *unknown) const
{
    std::vector<std::pair<uint16_t, uint32_t>> out;
    if (unknown)
        *unknown = 0;
    if (saved.is_null())
        return out;
    if (!saved.is_object())
        throw Error(ErrorKind::SavedSettingsNotObject, texts(saved.dump()));
    const auto schema = settings_schema();
    for (auto it = saved.begin(); it != saved.end(); ++it) {
        uint32_t qsid = 0;
        size_t used = 0;
        try {
            const unsigned long n = std::stoul(it.key(), &used, 10);
            if (used != it.key().size() || n > 0xFFFF || it.key().empty() || it.key()[0] == '-' ||
                it.key()[0] == '+' || it.key()[0] == ' ')
                throw std::invalid_argument(it.key());
            qsid = static_cast<uint32_t>(n);
        } catch (const std::exception &) {
            throw Error(ErrorKind::SavedSettingId, texts(it.key()));
        }
        if (!schema->is_qsid_supported(qsid)) {
            if (unknown)
                ++*unknown;
            continue;
        }
        const Json &v = it.value();
        const auto width = schema->width_of(static_cast<uint16_t>(qsid));
        if (!v.is_number_integer() || v.get<int64_t>() < 0 ||
            static_cast<uint64_t>(v.get<int64_t>()) > width_limit(width))
            throw Error(ErrorKind::SavedSettingTooWide, texts(v.dump(), qsid, width));
        out.emplace_back(static_cast<uint16_t>(qsid), static_cast<uint32_t>(v.get<int64_t>()));
    }
    return out;
}

} // namespace nolt
