// The udev rules that give the logged-in user access to keyboards: the shipped
// rule and the rule nolt-cli prints for one VID:PID, read the way udev reads
// them and matched against a table of devices.
#include "core/device/udev_rule.h"
#include "core/device/util.h"

#include <fnmatch.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace nolt;

namespace
{

const std::string SHIPPED_RULES = NOLT_FIXTURES "/../../packaging/linux/50-nolt.rules";

// One KEY{attribute} OP "value" of a rule.
struct Term {
    std::string key, attr, op, value;
};
using Rule = std::vector<Term>;

// Reads rules: one a line, terms split on commas outside quotes; comments and
// blank lines skipped. A term that does not parse fails the test.
std::vector<Rule> parse_rules(const std::string &text)
{
    std::vector<Rule> rules;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        Rule rule;
        size_t i = first;
        while (i < line.size()) {
            Term t;
            while (i < line.size() && (std::isupper(static_cast<unsigned char>(line[i])) || line[i] == '_'))
                t.key += line[i++];
            if (i < line.size() && line[i] == '{') {
                const auto close = line.find('}', i);
                EXPECT_NE(close, std::string::npos) << line;
                t.attr = line.substr(i + 1, close - i - 1);
                i = close + 1;
            }
            while (i < line.size() && std::string("=!+:-").find(line[i]) != std::string::npos)
                t.op += line[i++];
            EXPECT_TRUE(i < line.size() && line[i] == '"') << "unquoted value in: " << line;
            const auto end = line.find('"', i + 1);
            EXPECT_NE(end, std::string::npos) << line;
            t.value = line.substr(i + 1, end - i - 1);
            i = end + 1;
            EXPECT_FALSE(t.key.empty() || t.op.empty()) << line;
            rule.push_back(t);
            while (i < line.size() && (line[i] == ',' || line[i] == ' '))
                ++i;
        }
        rules.push_back(rule);
    }
    return rules;
}

bool is_match(const Term &t)
{
    return t.op == "==" || t.op == "!=";
}

// A udev pattern: shell glob, alternatives separated by "|".
bool glob_matches(const std::string &pattern, const std::string &value)
{
    std::istringstream alts(pattern);
    std::string alt;
    while (std::getline(alts, alt, '|'))
        if (fnmatch(alt.c_str(), value.c_str(), 0) == 0)
            return true;
    return false;
}

// A device node and the chain of its parents (itself first), each with its
// subsystem and sysfs attributes.
struct Level {
    std::string subsystem;
    std::map<std::string, std::string> attrs;
};
struct Device {
    std::string name;
    std::string kernel, subsystem;
    std::vector<Level> chain;
};

bool term_on(const Term &t, const Level &level)
{
    bool hit = false;
    if (t.key == "SUBSYSTEMS")
        hit = glob_matches(t.value, level.subsystem);
    else if (t.key == "ATTRS") {
        const auto a = level.attrs.find(t.attr);
        hit = a != level.attrs.end() && glob_matches(t.value, a->second);
    }
    return t.op == "==" ? hit : !hit;
}

// Whether the rule's match terms all hold for the device, as udev decides:
// KERNEL and SUBSYSTEM on the node, all parent terms on one device of the chain.
bool rule_matches(const Rule &rule, const Device &d)
{
    std::vector<Term> parent_terms;
    for (const Term &t : rule) {
        if (!is_match(t))
            continue;
        if (t.key == "KERNEL" || t.key == "SUBSYSTEM") {
            const bool hit = glob_matches(t.value, t.key == "KERNEL" ? d.kernel : d.subsystem);
            if (hit != (t.op == "=="))
                return false;
        } else if (t.key == "SUBSYSTEMS" || t.key == "ATTRS") {
            parent_terms.push_back(t);
        } else {
            ADD_FAILURE() << "match key this reader does not know: " << t.key;
            return false;
        }
    }
    if (parent_terms.empty())
        return true;
    for (const Level &level : d.chain) {
        bool all = true;
        for (const Term &t : parent_terms)
            all = all && term_on(t, level);
        if (all)
            return true;
    }
    return false;
}

// Whether any rule tags the device for the logged-in user's access.
bool grants_access(const std::vector<Rule> &rules, const Device &d)
{
    for (const Rule &rule : rules) {
        if (!rule_matches(rule, d))
            continue;
        for (const Term &t : rule)
            if (t.key == "TAG" && t.value == "uaccess" && (t.op == "+=" || t.op == "="))
                return true;
    }
    return false;
}

// A USB device's hidraw node (or another node of it), with the hid and
// interface levels between the node and the USB device that holds the serial.
Device usb_node(const std::string &name, const std::string &vid, const std::string &pid,
                const std::string *serial, const std::string &kernel = "hidraw3",
                const std::string &subsystem = "hidraw")
{
    Level usb{"usb", {{"idVendor", vid}, {"idProduct", pid}}};
    if (serial)
        usb.attrs["serial"] = *serial;
    return Device{name,
                  kernel,
                  subsystem,
                  {Level{subsystem, {}}, Level{"hid", {{"country", "00"}}},
                   Level{"usb", {{"bInterfaceNumber", "01"}, {"bInterfaceClass", "03"}}}, usb}};
}

std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct AccessCase {
    Device device;
    bool granted;
};

void expect_access(const std::vector<Rule> &rules, const std::vector<AccessCase> &cases)
{
    for (const AccessCase &c : cases)
        EXPECT_EQ(grants_access(rules, c.device), c.granted) << c.device.name;
}

// The only thing a rule may do is tag the node for the logged-in user: no
// mode, group or owner that would open it to others, no program run.
void expect_only_uaccess(const std::vector<Rule> &rules)
{
    for (const Rule &rule : rules) {
        for (const Term &t : rule) {
            if (!is_match(t)) {
                EXPECT_TRUE(t.key == "TAG" && t.op == "+=" && t.value == "uaccess")
                    << t.key << t.op << "\"" << t.value << "\"";
            }
        }
    }
}

} // namespace

TEST(UdevRule, ShippedRuleReachesMarkedKeyboardsAndBootloaderOnly)
{
    const std::vector<Rule> rules = parse_rules(read_file(SHIPPED_RULES));
    ASSERT_FALSE(rules.empty());
    expect_only_uaccess(rules);

    const std::string nolt = NOLT_SERIAL_NUMBER_MAGIC, kasu = KASU_SERIAL_NUMBER_MAGIC;
    const std::string nolt_inside = "LUMO-" + nolt + "-7", plain = "0001", security = "21854567";
    const std::string near_miss = "nolt:f64c2b3d", cut = nolt.substr(0, nolt.size() - 1);
    expect_access(
        rules,
        {
            {usb_node("Nolt keyboard", "5641", "0042", &nolt), true},
            {usb_node("Nolt keyboard, marker inside the serial", "5641", "0042", &nolt_inside), true},
            {usb_node("Nolt bootloader", "5641", "0043", &kasu), true},
            {usb_node("plain keyboard", "046d", "c31c", &plain), false},
            {usb_node("plain keyboard without serial", "046d", "c31c", nullptr), false},
            {usb_node("security key", "1050", "0407", &security), false},
            {usb_node("one digit off the marker", "5641", "0042", &near_miss), false},
            {usb_node("marker cut short", "5641", "0042", &cut), false},
            {usb_node("Nolt keyboard's input event node", "5641", "0042", &nolt, "event5", "input"), false},
        });
}

TEST(UdevRule, RuleForOneKeyboardReachesThoseUsbIdsOnly)
{
    const std::string text = udev_rule_for(0x3434, 0x01A0);
    const std::vector<Rule> rules = parse_rules(text);
    ASSERT_EQ(rules.size(), 1u);
    expect_only_uaccess(rules);
    EXPECT_NE(text.find("/etc/udev/rules.d/51-nolt-3434-01a0.rules"), std::string::npos) << text;
    // udev applies uaccess tags in 73-seat-late.rules: the file must sort before it.
    EXPECT_LT(udev_rule_file_name(0xFFFF, 0xFFFF), std::string("73-seat-late.rules"));

    const std::string serial = "abc";
    expect_access(
        rules,
        {
            {usb_node("the keyboard", "3434", "01a0", &serial), true},
            {usb_node("the keyboard without serial", "3434", "01a0", nullptr), true},
            {usb_node("another product of the maker", "3434", "01a1", &serial), false},
            {usb_node("IDs swapped", "01a0", "3434", &serial), false},
            {usb_node("security key", "1050", "0407", &serial), false},
            {usb_node("the keyboard's input event node", "3434", "01a0", &serial, "event5", "input"), false},
        });
}
