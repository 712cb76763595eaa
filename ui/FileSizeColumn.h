// The size column of Qt's own file dialog, written as a Russian clerk reads
// sizes in Explorer: whole kilobytes, rounded up, in groups of three
// ("1 234 КБ"), instead of Qt's "1.21 KiB", which it writes even for the
// Russian locale.
#pragma once

#include <QIdentityProxyModel>
#include <QString>

class QFileDialog;

namespace ui {

// "0 КБ" for an empty file, else the kilobytes rounded up.
QString FileSizeText(qint64 bytes);

class FileSizeColumn : public QIdentityProxyModel {
    Q_OBJECT

  public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override;
};

// Gives `dialog` the column; a native dialog, which speaks the system's own
// language, is left as it is.
void UseFileSizeColumn(QFileDialog& dialog);

}  // namespace ui
