#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>
#include <cstring>
#include <utility>

namespace app {

namespace {

// The words Qt's catalog lacks: the file dialog's type column ("Folder",
// "File") comes from a class the catalog has no texts for yet.
class MissingQtTexts : public QTranslator {
  public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        (void)disambiguation;
        (void)n;
        if (context == nullptr || sourceText == nullptr ||
            std::strcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const std::pair<const char*, const char*> words[] = {
            {"Folder", "Папка"},       {"File", "Файл"},      {"%1 File", "Файл %1"},
            {"Drive", "Диск"},         {"Shortcut", "Ярлык"}, {"Alias", "Псевдоним"},
            {"Unknown", "Неизвестно"},
        };
        for (const auto& [english, russian] : words)
            if (std::strcmp(sourceText, english) == 0) return QString::fromUtf8(russian);
        return {};
    }
    bool isEmpty() const override { return false; }
};

}  // namespace

bool InstallQtTranslations() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return false;
    // The translator is a child of the application: it lives as long as
    // the application does and a later call finds it installed.
    static QPointer<QTranslator> installed;
    if (installed && installed->parent() == application) return true;
    auto* translator = new QTranslator(application);
    // The program's texts are Russian whatever the user's locale is, so
    // Qt's are too.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    QCoreApplication::installTranslator(new MissingQtTexts(application));
    return true;
}

}  // namespace app
