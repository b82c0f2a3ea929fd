#include "core/keycodes/qmk_names.h"

#include <unordered_map>

namespace nolt
{

const std::vector<QmkName> &qmk_names()
{
    static const std::vector<QmkName> table = {
#include "core/keycodes/qmk_names_table.inc"
    };
    return table;
}

namespace
{

const std::unordered_map<std::string, const char *> &qmk_to_own()
{
    static const std::unordered_map<std::string, const char *> m = [] {
        std::unordered_map<std::string, const char *> out;
        out.reserve(qmk_names().size());
        for (const QmkName &n : qmk_names())
            out.emplace(n.qmk, n.own);
        return out;
    }();
    return m;
}

const std::unordered_map<std::string, std::vector<const char *>> &own_to_qmk()
{
    static const std::unordered_map<std::string, std::vector<const char *>> m = [] {
        std::unordered_map<std::string, std::vector<const char *>> out;
        for (const QmkName &n : qmk_names())
            out[n.own].push_back(n.qmk);
        return out;
    }();
    return m;
}

} // namespace

const char *own_name_of_qmk_name(const std::string &name)
{
    const auto &m = qmk_to_own();
    auto it = m.find(name);
    return it == m.end() ? nullptr : it->second;
}

std::string own_keycode_name(const std::string &name)
{
    const char *own = own_name_of_qmk_name(name);
    return own ? std::string(own) : name;
}

const std::vector<const char *> &qmk_names_for(const std::string &own)
{
    static const std::vector<const char *> none;
    const auto &m = own_to_qmk();
    auto it = m.find(own);
    return it == m.end() ? none : it->second;
}

} // namespace nolt
