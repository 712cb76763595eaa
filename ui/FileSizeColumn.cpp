#include "ui/FileSizeColumn.h"

#include <QFileDialog>
#include <QFileSystemModel>

namespace ui {

namespace {

// The size column of QFileSystemModel.
constexpr int kSizeColumn = 1;

}  // namespace

QString FileSizeText(qint64 bytes) {
    const qint64 kilobytes = bytes <= 0 ? 0 : (bytes - 1) / 1024 + 1;
    QString digits = QString::number(kilobytes);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QChar(u' '));
    return digits + QStringLiteral(" КБ");
}

QVariant FileSizeColumn::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole && index.column() == kSizeColumn) {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex source = mapToSource(index);
        if (files && source.isValid() && !files->isDir(source))
            return FileSizeText(files->size(source));
    }
    return QIdentityProxyModel::data(index, role);
}

void UseFileSizeColumn(QFileDialog& dialog) {
    dialog.setProxyModel(new FileSizeColumn(&dialog));
}

}  // namespace ui
