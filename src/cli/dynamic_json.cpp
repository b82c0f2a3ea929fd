#include "cli/dynamic_json.h"

namespace nolt::cli
{

Json dynamic_entries_json(const ProtocolDynamic &kb)
{
    Json o = Json::object();
    o["tap_dance_count"] = kb.tap_dance_count;
    o["combo_count"] = kb.combo_count;
    o["key_override_count"] = kb.key_override_count;
    o["alt_repeat_key_count"] = kb.alt_repeat_key_count;
    o["supported_features"] = Json(kb.supported_features); // a std::set: sorted
    o["tap_dance"] = kb.save_tap_dance();
    o["combo"] = kb.save_combo();
    o["key_override"] = kb.save_key_override();
    o["alt_repeat_key"] = kb.save_alt_repeat_key();
    return o;
}

} // namespace nolt::cli
