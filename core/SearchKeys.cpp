#include "core/SearchKeys.h"

#include <array>

#include "engine/text/Win1251.h"

namespace core {

namespace {

constexpr unsigned char kYo = 0xA8;       // Ё
constexpr unsigned char kSmallYo = 0xB8;  // ё
constexpr unsigned char kYe = 0xC5;       // Е

bool IsCyrillic(unsigned char c) {
    return c >= 0xC0 || c == kYo || c == kSmallYo;
}

// Upper case with Ё as Е, for a letter or digit.
unsigned char WordChar(unsigned char c) {
    if (c == kYo || c == kSmallYo) return kYe;
    return static_cast<unsigned char>(text::UpperChar(static_cast<char>(c)));
}

// The two layouts key by key: a character of the first string and the one
// at the same place in the second share a key. Windows-1251.
constexpr std::string_view kLatinKeys =
    "qwertyuiop[]asdfghjkl;'zxcvbnm,.`QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~";
constexpr std::string_view kCyrillicKeys =
    "\xE9\xF6\xF3\xEA\xE5\xED\xE3\xF8\xF9\xE7\xF5\xFA\xF4\xFB\xE2\xE0\xEF\xF0\xEE\xEB\xE4\xE6"
    "\xFD\xFF\xF7\xF1\xEC\xE8\xF2\xFC\xE1\xFE\xB8"
    "\xC9\xD6\xD3\xCA\xC5\xCD\xC3\xD8\xD9\xC7\xD5\xDA\xD4\xDB\xC2\xC0\xCF\xD0\xCE\xCB\xC4\xC6"
    "\xDD\xDF\xD7\xD1\xCC\xC8\xD2\xDC\xC1\xDE\xA8";
static_assert(kLatinKeys.size() == kCyrillicKeys.size());

}  // namespace

bool IsSearchLetterOrDigit(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
           IsCyrillic(u);
}

const std::array<unsigned char, 256>& SearchCodeChars() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c)
            if (IsSearchLetterOrDigit(static_cast<char>(c)))
                t[size_t(c)] = WordChar(static_cast<unsigned char>(c));
        // The Cyrillic capitals that look like Latin ones.
        const char* const cyrillic = "\xC0\xC2\xC5\xCA\xCC\xCD\xCE\xD0\xD1\xD2\xD3\xD5";
        const char* const latin = "ABEKMHOPCTYX";
        for (int i = 0; cyrillic[i] != 0; ++i) {
            const auto from = static_cast<unsigned char>(cyrillic[i]);
            for (int c = 0; c < 256; ++c)
                if (t[size_t(c)] == from) t[size_t(c)] = static_cast<unsigned char>(latin[i]);
        }
        return t;
    }();
    return table;
}

std::string SearchCodeKey(std::string_view text) {
    const auto& table = SearchCodeChars();
    std::string key;
    key.reserve(text.size());
    for (char c : text)
        if (const unsigned char k = table[static_cast<unsigned char>(c)]) key += char(k);
    return key;
}

std::vector<std::string> SearchWordKeys(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (IsSearchLetterOrDigit(c)) {
            word += char(WordChar(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::string OtherLayout(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (const size_t at = kLatinKeys.find(c); at != std::string_view::npos) {
            c = kCyrillicKeys[at];
        } else if (const size_t back = kCyrillicKeys.find(c); back != std::string_view::npos) {
            c = kLatinKeys[back];
        }
    }
    return out;
}

}  // namespace core
