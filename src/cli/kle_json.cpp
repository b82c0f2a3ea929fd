#include "cli/kle_json.h"

#include <cmath>

namespace nolt::cli
{

Json json_number(double v)
{
    if (std::isfinite(v) && std::trunc(v) == v && std::fabs(v) < 9.0e15)
        return static_cast<int64_t>(v);
    return v;
}

namespace
{

template <typename T> Json slots_json(const std::vector<std::optional<T>> &slots)
{
    Json out = Json::array();
    for (size_t i = 0; i < 12; ++i) {
        if (i < slots.size() && slots[i]) {
            if constexpr (std::is_same_v<T, double>)
                out.push_back(json_number(*slots[i]));
            else
                out.push_back(*slots[i]);
        } else {
            out.push_back(nullptr);
        }
    }
    return out;
}

} // namespace

Json kle_geometry_json(const kle::Key &k)
{
    Json o = Json::object();
    o["x"] = json_number(k.x);
    o["y"] = json_number(k.y);
    o["width"] = json_number(k.width);
    o["height"] = json_number(k.height);
    o["x2"] = json_number(k.x2);
    o["y2"] = json_number(k.y2);
    o["width2"] = json_number(k.width2);
    o["height2"] = json_number(k.height2);
    o["rotation_x"] = json_number(k.rotation_x);
    o["rotation_y"] = json_number(k.rotation_y);
    o["rotation_angle"] = json_number(k.rotation_angle);
    o["decal"] = k.decal;
    return o;
}

Json kle_key_json(const kle::Key &k)
{
    Json o = Json::object();
    o["color"] = k.color;
    o["labels"] = slots_json(k.labels);
    o["textColor"] = slots_json(k.textColor);
    o["textSize"] = slots_json(k.textSize);
    o["default"] = Json{{"textColor", k.default_.textColor}, {"textSize", json_number(k.default_.textSize)}};
    const Json geometry = kle_geometry_json(k);
    for (auto it = geometry.begin(); it != geometry.end(); ++it)
        o[it.key()] = *it;
    o["ghost"] = k.ghost;
    o["stepped"] = k.stepped;
    o["nub"] = k.nub;
    o["profile"] = k.profile;
    o["sm"] = k.sm;
    o["sb"] = k.sb;
    o["st"] = k.st;
    return o;
}

} // namespace nolt::cli
