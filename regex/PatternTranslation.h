#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovrenic {

// A pattern in the syntax of the classic script engines' RegExp class, rewritten so that PCRE2
// reads it the same way under the options RegexObject compiles with (see RegexObject.cpp).
// Nothing when the classic syntax has no reading for the pattern: a group opened by "(?" other
// than "(?:", "(?=" and "(?!" (look-behind, inline options, named groups, ...), "(*" (PCRE2's
// verbs), a quantifier on a quantifier (possessive "a++") or on an assertion ("^", "$", "\b",
// "\B"; a look-ahead group is an atom in the classic syntax and may be repeated), an
// unterminated class or a trailing backslash. PCRE2 itself rejects the remaining invalid
// patterns.
std::optional<std::u16string> TranslatePattern(std::u16string_view pattern, bool multiline);

}  // namespace tovrenic
