// The real prompter without a display: what it writes on standard error.
#include "ui/QtPrompter.h"

#include <gtest/gtest.h>

#include <string>

namespace ui {
namespace {

TEST(QtPrompterTest, WithoutADisplayAnErrorIsOneEscapedLineOfSaneLength) {
    ASSERT_TRUE(NoDisplay()) << "the tests run on the offscreen platform";
    // A damaged file's text of 10,000 lines with terminal escapes.
    QString engineText;
    for (int i = 0; i < 10000; ++i) engineText += QStringLiteral("строка\x1b[2J\n");
    QtPrompter prompter;
    testing::internal::CaptureStderr();
    prompter.Error(QStringLiteral("Файл заявки имеет недопустимое имя или поврежден."), engineText);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1);
    EXPECT_EQ(err.find('\x1b'), std::string::npos);
    EXPECT_LE(err.size(), kMaxReportLine + 1);
    EXPECT_EQ(err.rfind("Заявка по каталогу: Файл заявки имеет недопустимое имя или поврежден. "
                        "строка\\x1b[2J\\nстрока",
                        0),
              0u);
}

// Whatever a message brings along, the box fits on a screen and the end of a
// long path (the file's name) stays in it.
TEST(QtPrompterTest, BoxTextStaysReadable) {
    QString deep = QStringLiteral("/home/клиент");
    while (deep.size() < 4083) deep += QStringLiteral("/папка");
    const QString path = deep + QStringLiteral("/Zakaz1.zv");
    QString manyLines;
    for (int i = 0; i < 100; ++i) manyLines += QStringLiteral("строка %1\n").arg(i);

    const QString shortText = QStringLiteral("Файл '/tmp/Zakaz1.zv' не заменён.\nПовторите.");
    EXPECT_EQ(BoxText(shortText), shortText);
    EXPECT_EQ(BoxText(QStringLiteral("Перезаписать его ?")),
              QStringLiteral("Перезаписать его\u00A0?"));

    const QString longPath = BoxText(QStringLiteral("Cannot write '%1': No space").arg(path));
    EXPECT_TRUE(longPath.startsWith(QStringLiteral("Cannot write '/home/клиент/")))
        << longPath.toStdString();
    EXPECT_TRUE(longPath.endsWith(QStringLiteral("/папка/Zakaz1.zv': No space")))
        << longPath.toStdString();
    EXPECT_LE(longPath.size(), 200);

    const QString cut = BoxText(manyLines);
    EXPECT_EQ(cut.count(QLatin1Char('\n')), kMaxBoxLines);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("строка 24\n…"))) << cut.toStdString();
    EXPECT_LE(BoxText(QString(5000, QLatin1Char('a')).replace(QLatin1Char('a'), "a ")).size(),
              kMaxBoxText);
}

}  // namespace
}  // namespace ui
