#include "engine/text/MessageLine.h"

#include <algorithm>
#include <cstdint>

#include "engine/text/Utf8.h"

namespace text {

namespace {

std::string Hex(const char* prefix, unsigned value) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out = prefix;
    out += kDigits[(value >> 4) & 15];
    out += kDigits[value & 15];
    return out;
}

}  // namespace

std::string MessageLine(std::string_view utf8, size_t maxBytes) {
    if (utf8.empty()) return "failed without a message";
    constexpr std::string_view kCut = "...";
    std::string out;
    out.reserve(utf8.size());
    // Where the last piece ended that leaves room for the mark after it.
    size_t cutAt = 0;
    while (!utf8.empty()) {
        uint32_t cp = 0;
        size_t n = Utf8Sequence(utf8, cp);
        if (n == 0) {
            out += Hex("\\x", static_cast<unsigned char>(utf8[0]));
            n = 1;
        } else if (cp == '\\') {
            out += "\\\\";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp < 0x20 || cp == 0x7F) {
            out += Hex("\\x", cp);
        } else if (cp >= 0x80 && cp <= 0x9F) {
            out += Hex("\\u00", cp);
        } else {
            out.append(utf8.substr(0, n));
        }
        utf8.remove_prefix(n);
        if (out.size() > maxBytes) {
            out.resize(cutAt);
            out += kCut;
            return out;
        }
        if (out.size() + kCut.size() <= maxBytes) cutAt = out.size();
    }
    return out;
}

}  // namespace text
