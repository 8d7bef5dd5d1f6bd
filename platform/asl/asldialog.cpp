// The file requester shown as Qt's own file dialog (not the desktop's, which needs a
// desktop portal and cannot be drawn off screen).
#include "asl_private.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <climits>
#include <dos/dos.h>
#include <muimaster/mui_private.h>

namespace asl {

namespace {

QString DialogDirectory(const std::string& drawer)
{
    if (drawer.empty()) {
        return QDir::currentPath();
    }
    char linuxPath[PATH_MAX];
    if (!ResolvePath(drawer.c_str(), linuxPath, sizeof(linuxPath))) {
        return QDir::currentPath();
    }
    return QFile::decodeName(linuxPath);
}

QStringList NameFilters(const Settings& settings)
{
    QStringList filters;
    if (!settings.nameFilter.empty()) {
        // Shown as the dialog's own filters are: the wildcards themselves, which is
        // what a user of this desktop reads, not the pattern they were made from.
        filters << QString::fromLocal8Bit(settings.nameFilter);
        // The pattern gadget lets the user look past the pattern.
        if (settings.doPatterns) {
            filters << QStringLiteral("*");
        }
    }
    return filters;
}

// A file in the directory the requester started in when it was given none keeps
// an empty drawer, as the requester's drawer string then still is. Otherwise the
// path is split where AmigaDOS splits it: a Linux name may hold a ":", which AddPart
// would take for a volume and put in place of the drawer.
Choice ChoiceOf(const QString& path, const Settings& settings)
{
    const QFileInfo info(path);
    const std::string file = QFile::encodeName(info.fileName()).toStdString();
    if (settings.initialDrawer.empty() && info.absolutePath() == QDir::currentPath() &&
        file.find(':') == std::string::npos) {
        return Choice{std::string(), file};
    }
    return SplitPath(QFile::encodeName(info.absoluteFilePath()).constData());
}

} // namespace

std::optional<Choice> RunFileDialog(const Settings& settings)
{
    QFileDialog dialog(nullptr, QString::fromLocal8Bit(settings.title),
                       DialogDirectory(settings.initialDrawer));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The requester only names a file; whether to replace one is its caller's matter.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(settings.saveMode ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(settings.saveMode ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!settings.positiveText.empty()) {
        dialog.setLabelText(QFileDialog::Accept, QString::fromLocal8Bit(settings.positiveText));
    }
    if (!settings.negativeText.empty()) {
        dialog.setLabelText(QFileDialog::Reject, QString::fromLocal8Bit(settings.negativeText));
    }
    const QStringList filters = NameFilters(settings);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (!settings.initialFile.empty()) {
        dialog.selectFile(QFile::decodeName(settings.initialFile.c_str()));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return ChoiceOf(dialog.selectedFiles().constFirst(), settings);
}

} // namespace asl
