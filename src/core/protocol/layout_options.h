// The physical-layout options of a keyboard (a split backspace, an ISO enter,
// a choice of bottom rows): what they are, from the definition's labels, and
// how the choices pack into the keyboard's 32-bit options word.
#pragma once

#include "core/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nolt
{

struct LayoutOption {
    std::string title;
    bool select = false;               // a choice among named variants; otherwise yes or no
    std::vector<std::string> variants; // the variants' names, for a choice
    // Binary digits the option takes in the word: one for yes or no, else
    // the bit length of (variant count - 1), at least one.
    size_t bits() const;
};

class LayoutOptions
{
  public:
    LayoutOptions() = default;
    // From the definition's "layouts"."labels": a text (or any non-list) is a
    // yes/no option, a list [title, variant, ...] a choice. None for a value
    // that is no list.
    explicit LayoutOptions(const Json &labels);

    const std::vector<LayoutOption> &options() const { return options_; }
    bool empty() const { return options_.empty(); }
    size_t size() const { return options_.size(); }

    // The word of these choices (one number per option, missing ones 0): the
    // first option in the highest bits.
    uint32_t pack(const std::vector<int> &choices) const;
    // The choice of every option in a word; bits above those the options use
    // are ignored, and a number naming no variant reads as variant 0.
    std::vector<int> unpack(uint64_t word) const;
    // The choice of option `index` in a word; 0 for an index without an option.
    int choice(uint64_t word, int index) const;

  private:
    std::vector<LayoutOption> options_;
};

} // namespace nolt
