#include "core/RussianMessages.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace core {

namespace {

// One message: its English pattern, the Russian text with %1, %2, ... for
// the pattern's captures, and which captures are messages of their own.
struct Message {
    QRegularExpression english;
    QString russian;
    std::vector<int> nested;
};

const std::vector<Message>& Messages() {
    static const std::vector<Message> table = [] {
        const auto m = [](const char* english, const char* russian, std::vector<int> nested = {}) {
            return Message{QRegularExpression(QStringLiteral("^(?s)") + QString::fromUtf8(english) +
                                              QStringLiteral("$")),
                           QString::fromUtf8(russian), std::move(nested)};
        };
        return std::vector<Message>{
            m(R"(Error during insert value:\n(.*)\n\nIgnore error\?)",
              "Ошибка при вставке значения:\n%1\n\nПропустить это значение?", {1}),
            m(R"('(.*)' is not a valid integer value for field '(.*)')",
              "'%1' — не целое число (поле '%2')"),
            m(R"('(.*)' is not a valid floating point value for field '(.*)')",
              "'%1' — не число или слишком большое число (поле '%2')"),
            m(R"('(.*)' is not a valid (.*) value for field '(.*)')",
              "'%1' — недопустимое значение для поля '%3'"),
            m(R"(Line (\d+): a CR without LF\. Invalid text format)",
              "Строка %1: возврат каретки без перевода строки. Неверный формат текста"),
            m(R"(The price list holds NUL bytes: Invalid text format)",
              "Прайс-лист содержит нулевые байты, это не текст. Неверный формат текста"),
            m(R"(The price list holds no record with a code: Invalid text format)",
              "В прайс-листе нет ни одной строки с кодом товара. Неверный формат текста"),
            m(R"(The order text holds NUL bytes: Invalid text format)",
              "Текст заявки содержит нулевые байты, это не текст. Неверный формат текста"),
            m(R"(Error opening table: (.*))", "Ошибка открытия таблицы: %1", {1}),
            m(R"(Error creating table: (.*))", "Ошибка создания таблицы: %1", {1}),
            m(R"(Error saving new record: (.*))", "Ошибка записи новой строки: %1", {1}),
            m(R"(Error saving record: (.*))", "Ошибка записи строки: %1", {1}),
            m(R"(Error deleting record: (.*))", "Ошибка удаления строки: %1", {1}),
            m(R"(Key violation)", "такая строка уже есть"),
            m(R"(Buffer structure corruption!)", "файл повреждён (нарушена структура данных)!"),
            m(R"(Unexpected end of buffer)", "файл повреждён (данные обрываются)"),
            m(R"(Invalid password\. Table cannot be open)", "Неверный пароль. Таблица не открыта"),
            m(R"(Password is invalid\. Try again)", "Неверный пароль. Попробуйте ещё раз"),
            m(R"(Error opening file (.*))", "Ошибка открытия файла %1"),
            m(R"(Cannot write '(.*)': not a regular file)",
              "Файл '%1' не записан: это не обычный файл"),
            m(R"(Cannot write '(.*)': the file is read-only)",
              "Файл '%1' не записан: он только для чтения"),
            m(R"(Cannot write '(.*)': (.*))", "Не удалось записать файл '%1': %2", {2}),
            m(R"(Cannot read '(.*)': (.*))", "Не удалось прочитать файл '%1': %2", {2}),
            m(R"(Cannot flush '(.*)': (.*))", "Не удалось сохранить на диск файл '%1': %2", {2}),
            m(R"(Cannot replace '(.*)': (.*))", "Не удалось заменить файл '%1': %2", {2}),
            m(R"(Cannot create a temporary file for '(.*)': (.*))",
              "Не удалось создать временный файл для '%1': %2", {2}),
            m(R"(Unable to write to (.*))", "Не удалось записать файл %1"),
            m(R"(Field '(.*)' not found)", "Поле '%1' не найдено"),
            m(R"(Record is not found)", "Строка не найдена"),
            m(R"(Operation cancelled)", "Операция отменена"),
            // The system's reasons as the C library words them.
            m(R"(No space left on device)", "на диске не осталось свободного места"),
            m(R"(Permission denied)", "нет доступа"),
            m(R"(No such file or directory)", "нет такого файла или папки"),
            m(R"(Read-only file system)", "диск доступен только для чтения"),
            m(R"(Is a directory)", "это папка"),
            m(R"(File name too long)", "слишком длинное имя файла"),
            m(R"(Disk quota exceeded)", "превышена дисковая квота"),
            m(R"(Input/output error)", "ошибка ввода-вывода"),
        };
    }();
    return table;
}

}  // namespace

QString RussianMessage(const QString& english) {
    for (const Message& message : Messages()) {
        const QRegularExpressionMatch match = message.english.match(english);
        if (!match.hasMatch()) continue;
        // One pass over the text: a parameter holding "%2" stays as it is.
        QString russian;
        const QString& text = message.russian;
        for (qsizetype at = 0; at < text.size(); ++at) {
            const int i = at + 1 < text.size() ? text.at(at + 1).digitValue() : -1;
            if (text.at(at) != QLatin1Char('%') || i < 1 || i > match.lastCapturedIndex()) {
                russian += text.at(at);
                continue;
            }
            const bool nested =
                std::find(message.nested.begin(), message.nested.end(), i) != message.nested.end();
            russian += nested ? RussianMessage(match.captured(i)) : match.captured(i);
            ++at;
        }
        return russian;
    }
    return english;
}

}  // namespace core
