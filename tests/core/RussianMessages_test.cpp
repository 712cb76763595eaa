// The engine's and the system's English texts as a clerk reads them.
#include "core/RussianMessages.h"

#include <gtest/gtest.h>

namespace {

TEST(RussianMessages, KnownTextsWithTheirParametersAndNestedReasons) {
    struct Case {
        const char* english;
        const char* russian;
    } const cases[] = {
        {"Error during insert value:\n'x' is not a valid integer value for field 'KOL'\n\n"
         "Ignore error?",
         "Ошибка при вставке значения:\n'x' — не целое число (поле 'KOL')\n\n"
         "Пропустить это значение?"},
        {"Line 7: a CR without LF. Invalid text format",
         "Строка 7: возврат каретки без перевода строки. Неверный формат текста"},
        {"Error opening table: Buffer structure corruption!",
         "Ошибка открытия таблицы: файл повреждён (нарушена структура данных)!"},
        // A parameter that looks like a placeholder stays a parameter.
        {"Cannot write '/tmp/%2 and %1.zv': Permission denied",
         "Не удалось записать файл '/tmp/%2 and %1.zv': нет доступа"},
        {"Cannot write '/tmp/a.zv': not a regular file",
         "Файл '/tmp/a.zv' не записан: это не обычный файл"},
        // A programmer's error is not translated.
        {"Invalid token FROM in column part of SELECT statement",
         "Invalid token FROM in column part of SELECT statement"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::RussianMessage(QString::fromUtf8(c.english)).toStdString(), c.russian);
}

}  // namespace
