#include "core/TextTable.h"

#include <cstring>

#include "engine/text/TabText.h"

namespace core {

TextFormatError LoneCrError(long long line) {
    return TextFormatError("Line " + std::to_string(line) +
                           ": a CR without LF. Invalid text format");
}

void ReadTextTable(std::string_view text,
                   const std::function<void(std::span<const std::string_view> values)>& onRecord) {
    std::vector<std::string_view> values;
    const char* p = text.data();
    const char* end = p + text.size();
    long lineNumber = 0;
    while (p < end) {
        ++lineNumber;
        // The line runs to the next CR; TAB splits it into values. memchr
        // finds the CR at memory speed on long price lists.
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
        const char* lineEnd = cr ? cr : end;
        if (cr && (cr + 1 == end || cr[1] != '\n')) throw LoneCrError(lineNumber);
        text::SplitTabValues(p, lineEnd, values);
        // An empty first line yields no record; any other line is a record,
        // an empty one without values.
        if (!(lineNumber == 1 && values.empty())) onRecord(values);
        p = cr ? cr + 2 : end;
    }
}

std::string WithoutBlankLines(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    size_t start = 0;
    while (start < text.size()) {
        const size_t crlf = text.find("\r\n", start);
        const size_t end = crlf == std::string_view::npos ? text.size() : crlf + 2;
        const std::string_view line = text.substr(start, end - start);
        const std::string_view content =
            line.substr(0, crlf == std::string_view::npos ? line.size() : line.size() - 2);
        if (content.find_first_not_of(" \t") != std::string_view::npos) kept.append(line);
        start = end;
    }
    return kept;
}

}  // namespace core
