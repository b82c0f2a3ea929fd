// Keycode expressions: text in the firmware's own notation ("LT(2, KC_SPACE)",
// "MT(MOD_LCTL | MOD_LSFT, KC_ESC)", "0x5F12") evaluated to a number for the
// keyboard in use. A small recursive-descent evaluator over whole numbers with
// the keycode names and functions; division may give a fraction, which is a
// value but no keycode.
#pragma once

#include "core/error.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace nolt
{

class KeycodeSet;
struct KeycodeValueTable;

// An expression that cannot be evaluated; what() says why.
class ExpressionError : public Error
{
  public:
    using Error::Error;
};

// An expression whose value is no keycode (a fraction, a number outside 0 to
// 0xFFFF). It carries no message: the caller says "Invalid input".
class NotAKeycode : public std::runtime_error
{
  public:
    NotAKeycode() : std::runtime_error("") {}
};

// The value of an expression: a whole number, or a fraction when division did
// not come out even.
struct ExpressionValue {
    bool whole = true;
    int64_t integer = 0; // when whole
    double real = 0;     // when not whole

    static ExpressionValue of(int64_t v) { return {true, v, 0}; }
    static ExpressionValue fraction(double v) { return {false, 0, v}; }
};

class AnyKeycode
{
  public:
    using Names = std::unordered_map<std::string, int64_t>;

    // Takes the names and numbers of the keycode set selected for display.
    AnyKeycode();
    // Takes the names and numbers of a keyboard's own keycode set.
    explicit AnyKeycode(const KeycodeSet &set);

    // Evaluates one expression; throws ExpressionError for a syntax error, an
    // unknown name or function, a wrong argument count, a number out of range,
    // a division by zero or nesting deeper than MAX_DEPTH.
    ExpressionValue decode(const std::string &text) const;

    // The names an expression may use and the number each stands for.
    const Names &names() const { return *names_; }
    // Whether a function of this name exists (aliases included).
    static bool has_function(const std::string &name);

    // Parentheses, calls and unary operators nest at most this deep.
    static constexpr int MAX_DEPTH = 64;
    // Longest accepted expression, in bytes.
    static constexpr size_t MAX_LENGTH = 4096;

  private:
    std::shared_ptr<const Names> names_;
    const KeycodeValueTable *table_; // one of the two generation tables, which live for the whole run
};

// The names of a keycode set's basic, shifted, ISO, backlight, media and user
// keycodes (aliases included) and the MOD_ bits, numbered by its generation;
// with `with_qmk_names` also QMK's current names of the same keycodes.
std::shared_ptr<const AnyKeycode::Names> make_expression_names(const KeycodeSet &set,
                                                               bool with_qmk_names = true);

} // namespace nolt
