#include "ui/FileSizeColumn.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <QTreeView>
#include <string>

#include "support/FileBytes.h"
#include "support/TempFolder.h"

namespace ui {
namespace {

TEST(FileSizeColumnTest, SizesAreWholeKilobytesRoundedUp) {
    const struct {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 КБ"},
        {1, "1 КБ"},
        {1024, "1 КБ"},
        {1025, "2 КБ"},
        {999 * 1024, "999 КБ"},
        {1234 * 1024, "1 234 КБ"},
        {qint64(5) << 40, "5 368 709 120 КБ"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileSizeText(c.bytes), QString::fromUtf8(c.text));
}

// Qt's own dialog writes "2.00 KiB" even for the Russian locale.
TEST(FileSizeColumnTest, QtsOwnFileDialogShowsThem) {
    testing_support::TempFolder folder;
    testing_support::WriteBytes(folder.File("Zakaz1.zv"), std::string(2049, 'x'));
    QFileDialog dialog(nullptr, QString(), QString::fromStdString(folder.Path()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    UseFileSizeColumn(dialog);
    dialog.show();
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QString shown;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < view->model()->rowCount(root); ++row) {
            const QModelIndex name = view->model()->index(row, 0, root);
            if (name.data().toString() == QStringLiteral("Zakaz1.zv"))
                shown = name.siblingAtColumn(1).data().toString();
        }
        return !shown.isEmpty();
    }));
    EXPECT_EQ(shown, QStringLiteral("3 КБ"));
}

}  // namespace
}  // namespace ui
