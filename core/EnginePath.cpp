#include "core/EnginePath.h"

#include <QByteArray>
#include <cstdint>
#include <string_view>

#include "engine/text/Utf8.h"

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
        uint32_t ignored = 0;
        const size_t length =
            i < path.size() ? text::Utf8Sequence(std::string_view(path).substr(i), ignored) : 0;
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
