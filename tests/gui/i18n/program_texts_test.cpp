// The translation table against the program's own sources, read at test time:
// every text the program hands the translation lookup as a literal has a
// Chinese entry, every entry is a text the program shows, and the table holds
// each English text once.
#include "core/keycodes/keycode.h"
#include "gui/i18n_dict.h"
#include "gui/links.h"
#include "gui/temp_settings.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace nolt;

namespace
{

const QString SOURCES = QStringLiteral(NOLT_SOURCE_DIR "/src");
// The table's own file and the keycode labels' Chinese it takes in, relative to SOURCES.
const QStringList TABLE_FILES = {QStringLiteral("gui/i18n_dict.cpp"),
                                 QStringLiteral("core/keycodes/keycode_texts.cpp")};

// A source file with its comments removed and each run of adjacent string
// literals replaced by a marker "\x01<n>\x02", n indexing `literals`.
struct Skeleton {
    QString file;
    std::string code;
    std::vector<std::string> literals; // decoded, adjacent pieces joined
};

// Decodes the escapes of a literal's body; bytes beyond ASCII stay as written (UTF-8).
std::string decode_escapes(const std::string &body)
{
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char c = body[++i];
        switch (c) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            size_t end = i + 1;
            while (end < body.size() && isxdigit(static_cast<unsigned char>(body[end])))
                ++end;
            out += static_cast<char>(std::stoi(body.substr(i + 1, end - i - 1), nullptr, 16));
            i = end - 1;
            break;
        }
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7': {
            size_t end = i;
            while (end < body.size() && end < i + 3 && body[end] >= '0' && body[end] <= '7')
                ++end;
            out += static_cast<char>(std::stoi(body.substr(i, end - i), nullptr, 8));
            i = end - 1;
            break;
        }
        default:
            out += c; // \\ \" \' \?
        }
    }
    return out;
}

bool ident_char(char c)
{
    return isalnum(static_cast<unsigned char>(c)) || c == '_';
}

Skeleton skeleton_of(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const std::string src = f.readAll().toStdString();
    Skeleton s;
    s.file = path;
    bool joinable = false; // the last thing emitted is a literal marker, with only blanks after it
    size_t i = 0;
    auto emit_literal = [&](const std::string &text) {
        if (joinable) {
            s.literals.back() += text;
        } else {
            s.code += "\x01" + std::to_string(s.literals.size()) + "\x02";
            s.literals.push_back(text);
        }
        joinable = true;
    };
    while (i < src.size()) {
        const char c = src[i];
        if (src.compare(i, 2, "//") == 0) {
            i = src.find('\n', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (src.compare(i, 2, "/*") == 0) {
            const size_t end = src.find("*/", i + 2);
            i = end == std::string::npos ? src.size() : end + 2;
            continue;
        }
        // An encoding prefix belongs to the literal that follows it.
        size_t prefix = 0;
        for (const char *p : {"u8R", "uR", "UR", "LR", "R", "u8", "u", "U", "L"}) {
            const size_t n = strlen(p);
            if (src.compare(i, n, p) == 0 && i + n < src.size() && src[i + n] == '"' &&
                (i == 0 || !ident_char(src[i - 1]))) {
                prefix = n;
                break;
            }
        }
        if (c == '"' || prefix) {
            const bool raw = prefix && src[i + prefix - 1] == 'R';
            size_t open = i + prefix + 1;
            if (raw) {
                const size_t paren = src.find('(', open);
                const std::string close = ")" + src.substr(open, paren - open) + "\"";
                const size_t end = src.find(close, paren);
                emit_literal(src.substr(paren + 1, end - paren - 1));
                i = end + close.size();
            } else {
                size_t end = open;
                while (end < src.size() && src[end] != '"')
                    end += src[end] == '\\' ? 2 : 1;
                emit_literal(decode_escapes(src.substr(open, end - open)));
                i = end + 1;
            }
            continue;
        }
        if (c == '\'' &&
            !(i > 0 && isxdigit(static_cast<unsigned char>(src[i - 1])))) { // not a digit separator
            size_t end = i + 1;
            while (end < src.size() && src[end] != '\'')
                end += src[end] == '\\' ? 2 : 1;
            s.code += src.substr(i, end + 1 - i);
            i = end + 1;
            joinable = false;
            continue;
        }
        if (!isspace(static_cast<unsigned char>(c)))
            joinable = false;
        s.code += c;
        ++i;
    }
    return s;
}

std::vector<Skeleton> program_sources()
{
    std::vector<Skeleton> out;
    QDirIterator it(SOURCES, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.push_back(skeleton_of(it.next()));
    return out;
}

// The literal a marker at pos stands for, if the text at pos is one marker.
std::optional<size_t> marker_at(const std::string &code, size_t pos, size_t *after)
{
    if (pos >= code.size() || code[pos] != '\x01')
        return std::nullopt;
    const size_t end = code.find('\x02', pos);
    *after = end + 1;
    return std::stoul(code.substr(pos + 1, end - pos - 1));
}

std::string trimmed(const std::string &s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The texts an argument names: a literal, a literal wrapped in a string
// constructor, a constant of the same file initialised with one, or an element
// of an array of the same file written out in literals (every literal of it).
std::vector<std::string> literal_argument(const Skeleton &s, std::string arg)
{
    arg = trimmed(arg);
    static const QRegularExpression wrapped(
        QStringLiteral(
            "^(?:std::string|QString|QStringLiteral|QString::fromUtf8|QLatin1String)\\s*\\((.*)\\)$"),
        QRegularExpression::DotMatchesEverythingOption);
    const auto w = wrapped.match(QString::fromStdString(arg));
    if (w.hasMatch())
        arg = trimmed(w.captured(1).toStdString());
    size_t after = 0;
    if (auto n = marker_at(arg, 0, &after); n && after == arg.size())
        return {s.literals[*n]};
    const QString code = QString::fromStdString(s.code);
    // A constant: NAME[] = "..."; or NAME = "...";
    static const QRegularExpression ident(QStringLiteral("^[A-Za-z_]\\w*$"));
    if (ident.match(QString::fromStdString(arg)).hasMatch()) {
        const QRegularExpression definition(
            QStringLiteral("\\b%1\\s*(?:\\[\\s*\\])?\\s*=\\s*(?:QStringLiteral\\s*\\(\\s*)?\\x01(\\d+)"
                           "\\x02\\s*\\)?\\s*;")
                .arg(QString::fromStdString(arg)));
        const auto d = definition.match(code);
        if (d.hasMatch())
            return {s.literals[d.captured(1).toULong()]};
        return {};
    }
    // An array element: NAME[i] or NAME[i].first, NAME defined as NAME[] = { ... };
    static const QRegularExpression element(
        QStringLiteral("^([A-Za-z_]\\w*)\\s*\\[[^\\]]*\\](?:\\.first)?$"));
    const auto e = element.match(QString::fromStdString(arg));
    if (!e.hasMatch())
        return {};
    const QRegularExpression array(QStringLiteral("\\b%1\\s*\\[\\s*\\]\\s*=\\s*\\{").arg(e.captured(1)));
    const auto a = array.match(code);
    if (!a.hasMatch())
        return {};
    std::vector<std::string> out;
    int depth = 1;
    for (int i = a.capturedEnd(); i < code.size() && depth > 0; ++i) {
        const QChar c = code[i];
        if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        else if (c == QChar(1)) {
            const int end = code.indexOf(QChar(2), i);
            out.push_back(s.literals[code.mid(i + 1, end - i - 1).toULong()]);
            i = end;
        }
    }
    return out;
}

struct Call {
    std::string text;
    std::string where;
};

// Every call of the translation lookup whose text argument is a literal.
std::vector<Call> literal_lookups(const std::vector<Skeleton> &sources)
{
    static const QRegularExpression call(QStringLiteral("(?<![\\w.>:])(?:nolt::)?tr\\s*\\("));
    std::vector<Call> out;
    for (const Skeleton &s : sources) {
        const QString code = QString::fromStdString(s.code);
        auto it = call.globalMatch(code);
        while (it.hasNext()) {
            const auto m = it.next();
            // Split the arguments at the top-level commas up to the closing parenthesis.
            const std::string tail = code.mid(m.capturedEnd()).toStdString();
            std::vector<std::string> args(1);
            int depth = 0;
            for (char c : tail) {
                if (c == '(' || c == '[' || c == '{')
                    ++depth;
                if (c == ')' || c == ']' || c == '}') {
                    if (depth-- == 0)
                        break;
                }
                if (c == ',' && depth == 0)
                    args.emplace_back();
                else
                    args.back() += c;
            }
            if (args.size() != 2)
                continue; // a declaration or another function named tr
            const int line = code.left(m.capturedStart()).count('\n') + 1;
            for (const std::string &text : literal_argument(s, args[1]))
                out.push_back({text, QDir(SOURCES).relativeFilePath(s.file).toStdString() + ":" +
                                         std::to_string(line)});
        }
    }
    return out;
}

void collect_json_strings(const QJsonValue &v, QSet<QString> &out)
{
    if (v.isString())
        out.insert(v.toString());
    else if (v.isArray())
        for (const QJsonValue &x : v.toArray())
            collect_json_strings(x, out);
    else if (v.isObject())
        for (const QJsonValue &x : v.toObject())
            collect_json_strings(x, out);
}

// Every text the program can show: its literals (the table's own file aside),
// the labels of every keycode, and the texts of the firmware settings file.
QSet<QString> program_texts(const std::vector<Skeleton> &sources)
{
    QSet<QString> out;
    for (const Skeleton &s : sources) {
        if (TABLE_FILES.contains(QDir(SOURCES).relativeFilePath(s.file)))
            continue;
        for (const std::string &l : s.literals)
            out.insert(QString::fromStdString(l));
    }
    KeycodeKeyboardInfo every;
    every.nolt_protocol = 6;
    every.layers = 4;
    every.midi = "advanced";
    recreate_keyboard_keycodes(every);
    for (const auto &[id, k] : Keycode::qmk_id_to_keycode())
        out.insert(QString::fromStdString(k->label()));
    reset_keycodes();
    QFile settings(QStringLiteral(NOLT_SOURCE_DIR "/resources/base/qmk_settings.json"));
    EXPECT_TRUE(settings.open(QIODevice::ReadOnly));
    collect_json_strings(QJsonDocument::fromJson(settings.readAll()).object(), out);
    return out;
}

// The table's fixed entries as its source writes them: {"English", "Chinese"} pairs.
std::vector<std::pair<std::string, std::string>> written_entries(const std::vector<Skeleton> &sources)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const Skeleton &s : sources) {
        if (!TABLE_FILES.contains(QDir(SOURCES).relativeFilePath(s.file)))
            continue;
        static const QRegularExpression pair(
            QStringLiteral("\\{\\s*\\x01(\\d+)\\x02\\s*,\\s*\\x01(\\d+)\\x02\\s*\\}"));
        auto it = pair.globalMatch(QString::fromStdString(s.code));
        while (it.hasNext()) {
            const auto m = it.next();
            out.emplace_back(s.literals[m.captured(1).toULong()], s.literals[m.captured(2).toULong()]);
        }
    }
    return out;
}

class ProgramTexts : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        clear_settings();
        reset_i18n_dict();
    }
    void TearDown() override
    {
        clear_settings();
        reset_i18n_dict();
        reset_keycodes();
    }

    static const std::vector<Skeleton> &sources()
    {
        static const std::vector<Skeleton> all = program_sources();
        return all;
    }
};

TEST_F(ProgramTexts, TheSourceScanSeesTheProgram)
{
    // Guards the scan itself: it reads the sources and finds the lookups in
    // their usual shapes (plain, wrapped, constant, array element, several
    // lines, escapes).
    ASSERT_GT(sources().size(), 50u) << "no sources under " << SOURCES.toStdString();
    QSet<QString> found;
    for (const Call &c : literal_lookups(sources()))
        found.insert(QString::fromStdString(c.text));
    EXPECT_GT(found.size(), 100);
    for (const char *text :
         {"Layer", "On tap + hold", "Ignore mod handedness", "Suppressed mods",
          "Memory used by macros: {}/{}", "Use <code>TD({})</code> to set up this action in the keymap.",
          "The layout saved before flashing is kept. Save it to a file, to load it later from the File menu?",
          "This setting could not be read from the keyboard",
          "A macro must be a list of actions, such as [[\"text\", \"hello\"], [\"tap\", \"KC_ENTER\"]]."})
        EXPECT_TRUE(found.contains(QString::fromUtf8(text))) << text;
}

TEST_F(ProgramTexts, EveryLiteralTheProgramTranslatesHasAChineseEntry)
{
    const auto dict = i18n_dict();
    for (const Call &c : literal_lookups(sources())) {
        const QString text = QString::fromStdString(c.text);
        if (text.isEmpty())
            continue;
        auto it = dict.find(text);
        if (it == dict.end())
            ADD_FAILURE() << c.where << ": no entry for \"" << c.text << "\"";
        else
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << c.where << ": " << c.text;
    }
}

// Entries the table keeps although no screen of the program shows them: a
// command, a message, a dialog button and two firmware settings this program
// does not have. Listed so that no other entry can go stale unnoticed.
const char *const KEPT_UNSHOWN[] = {
    "Load dummy JSON...",
    "Sideload VIA JSON...",
    "Download VIA definitions",
    "No devices detected. Connect a Nolt-compatible device and press \"Refresh\"<br>or select \"File\" → "
    "\"Download VIA definitions\" in order to enable support for VIA keyboards.",
    "Close",
    "Chordal Hold",
    "Flow Tap",
};

TEST_F(ProgramTexts, EveryEntryIsATextTheProgramShows)
{
    QSet<QString> texts = program_texts(sources());
    for (const char *kept : KEPT_UNSHOWN) {
        EXPECT_FALSE(texts.contains(QString::fromUtf8(kept)))
            << "shown now, no longer an exception: " << kept;
        texts.insert(QString::fromUtf8(kept));
    }
    // The two entries that carry a web address are built with it, as the window builds them.
    const QSet<QString> built = {unsupported_protocol_message(links::download_url()),
                                 no_device_message(links::shop_url())};
    const auto dict = i18n_dict();
    for (const QString &b : built)
        EXPECT_TRUE(dict.contains(b)) << b.toStdString();
    for (auto it = dict.begin(); it != dict.end(); ++it) {
        if (!built.contains(it.key()) && !texts.contains(it.key()))
            ADD_FAILURE() << "not a program text: \"" << it.key().toStdString() << "\"";
    }
}

TEST_F(ProgramTexts, TheTableHoldsEachEnglishTextOnce)
{
    const auto entries = written_entries(sources());
    ASSERT_GT(entries.size(), 100u) << "the table's entries were not found in "
                                    << TABLE_FILES.join(", ").toStdString();
    std::map<std::string, int> seen;
    for (const auto &[en, zh] : entries)
        if (++seen[en] == 2)
            ADD_FAILURE() << "written twice: \"" << en << "\"";
    // What the source writes is what the table holds, plus the two built entries.
    const auto dict = i18n_dict();
    for (const auto &[en, zh] : entries)
        EXPECT_EQ(dict.value(QString::fromStdString(en)).toStdString(), zh) << en;
    EXPECT_EQ(static_cast<size_t>(dict.size()), seen.size() + 2);
}

} // namespace
