// A path as the engine and the platform layer take it, and back. They work
// on the bytes of a name: on Linux those the file system holds, on Windows
// UTF-8, which they turn into UTF-16 at each call. The ANSI code page that
// QFile's encoding means on Windows would lose every letter outside it.
//
// A Linux name is any bytes: UTF-8 as a rule, but a file copied from a
// Windows disk may be named in Windows-1251. Such a name must open as it
// is, so the bytes that are no part of UTF-8 travel through a QString as
// lone surrogates U+DC80-U+DCFF and come back as the same bytes (QFile's
// decoding would make each one U+FFFD and lose it).
#pragma once

#include <QString>
#include <string>

namespace core {

std::string EnginePath(const QString& path);
QString FromEnginePath(const std::string& path);

}  // namespace core
