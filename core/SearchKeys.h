// SearchKeys: how the catalog search compares what a clerk types with the
// catalog's codes and names. Texts are Windows-1251 bytes.
//
// A code key keeps letters and digits only (spaces, dashes, dots, slashes
// and other punctuation go), in upper case, Ё as Е, and the Cyrillic
// letters that look like Latin ones (А В Е К М Н О Р С Т У Х) as those
// Latin letters, so "0 986 452 041", "W 712/75" and a code typed with a
// Cyrillic К compare as written in one script without punctuation. The
// letter О stays a letter: it is never the digit 0.
//
// A name is cut into words at every character that is not a letter or a
// digit; a word key is the word in upper case with Ё as Е.
//
// Thread safety: pure functions.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Whether a Windows-1251 byte is a letter (Latin or Cyrillic) or a digit.
bool IsSearchLetterOrDigit(char c);

std::string SearchCodeKey(std::string_view text);

// The code form of each character (indexed as unsigned char): 0 for one a
// code drops.
const std::array<unsigned char, 256>& SearchCodeChars();

// The word keys of a text, in order.
std::vector<std::string> SearchWordKeys(std::string_view text);

// The keys a text typed on one keyboard layout would have given on the
// other (QWERTY and ЙЦУКЕН, both ways): each character that has a key on
// either layout becomes the character of the same key on the other; the
// rest stays.
std::string OtherLayout(std::string_view text);

}  // namespace core
