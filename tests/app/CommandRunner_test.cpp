#include "app/CommandRunner.h"

#include <gtest/gtest.h>

#include "engine/storage/DatabaseError.h"
#include "engine/text/Win1251.h"
#include "qtsupport/ScriptedPrompter.h"
#include "ui/Win1251Text.h"

namespace {

using testing_support::ScopedPrompter;
using testing_support::ScriptedPrompter;

// A failed command's box is Russian and reads as the user's own paths and
// the system's reasons were written (UTF-8), and values out of a
// Windows-1251 file as the file meant them; the original is the details.
TEST(CommandRunner, ErrorBoxesShowPathsReasonsAndValuesAsTheyWere) {
    struct Case {
        std::string message;
        QString shown;
    } cases[] = {
        {"Cannot write '/home/клиент/Заказы/Zakaz1.zv': На устройстве не осталось свободного "
         "места",
         QStringLiteral("Не удалось записать файл '/home/клиент/Заказы/Zakaz1.zv': На устройстве "
                        "не осталось свободного места")},
        {"Cannot write '/home/клиент/Zakaz1.zv': No space left on device",
         QStringLiteral("Не удалось записать файл '/home/клиент/Zakaz1.zv': на диске не осталось "
                        "свободного места")},
        {"'" + text::Utf8ToCp1251("пять") + "' is not a valid integer value for field 'KOL'",
         QStringLiteral("'пять' — не целое число (поле 'KOL')")},
    };
    for (const Case& c : cases) {
        ScriptedPrompter prompter;
        ScopedPrompter use(prompter);
        app::CommandRunner runner;
        runner.Run([&] { throw ridov::DatabaseError(c.message, nullptr); });
        EXPECT_EQ(prompter.Texts(), QStringList{c.shown});
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].details, ui::FromEngineMessage(c.message));
    }
}

}  // namespace
