#include "core/EnginePath.h"

#include <QByteArray>

namespace core {

#if !defined(_WIN32)
namespace {

// A byte that is no part of UTF-8 stands in a QString as the lone low
// surrogate U+DC00 + byte, which no well-formed text holds, so that it
// comes back as that byte.
constexpr char16_t kEscapeBase = 0xDC00;

bool IsEscapedByte(char16_t unit) {
    return unit >= kEscapeBase + 0x80 && unit <= kEscapeBase + 0xFF;
}

// The length of the well-formed UTF-8 sequence at `i`, or 0.
size_t Utf8Length(const std::string& s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return 0;
    }
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = byte(i + k);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

}  // namespace
#endif

std::string EnginePath(const QString& path) {
#if defined(_WIN32)
    return path.toUtf8().toStdString();
#else
    std::string bytes;
    bytes.reserve(size_t(path.size()) * 2);
    qsizetype start = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !IsEscapedByte(path.at(i).unicode())) continue;
        bytes += path.mid(start, i - start).toUtf8().toStdString();
        if (i < path.size()) bytes += static_cast<char>(path.at(i).unicode() - kEscapeBase);
        start = i + 1;
    }
    return bytes;
#endif
}

QString FromEnginePath(const std::string& path) {
#if defined(_WIN32)
    return QString::fromStdString(path);
#else
    QString text;
    text.reserve(qsizetype(path.size()));
    size_t start = 0;
    size_t i = 0;
    while (i <= path.size()) {
        const size_t length = i < path.size() ? Utf8Length(path, i) : 0;
        if (length > 0) {
            i += length;
            continue;
        }
        text += QString::fromUtf8(path.data() + start, qsizetype(i - start));
        if (i < path.size())
            text += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(path[i])));
        start = ++i;
    }
    return text;
#endif
}

}  // namespace core
