#pragma once

// JSON from outside (a platform's reply, the user's template) is read only when its nesting is
// known to be shallow: the readers that follow may then recurse and copy freely.

#include <string_view>

namespace tovrenic {

// Whether no array or object in the text lies deeper than depth (a top-level object is at depth
// 1). Counted in one pass without recursion, strings and their escapes stepped over; the text
// need not be valid JSON.
bool JsonNestsWithin(std::string_view text, int depth);

}  // namespace tovrenic
