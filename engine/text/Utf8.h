// Reading UTF-8 one character at a time, strictly: overlong forms,
// surrogates and code points beyond U+10FFFF are no characters.
//
// Thread safety: a pure function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace text {

// The length of the well-formed UTF-8 sequence at the start of `s`, with its
// code point in `cp`; 0 when the first byte begins none. REQUIRES: `s` is
// not empty.
size_t Utf8Sequence(std::string_view s, uint32_t& cp);

}  // namespace text
