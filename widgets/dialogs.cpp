#include "widgets/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace widgets {

const QString kNoticeCaption = QStringLiteral("提示信息");

namespace {

QWidget* ActiveParent() { return QApplication::activeWindow(); }

class QtDialogHost : public DialogHost {
public:
    void Notice(const QString& text) override
    {
        QMessageBox box(QMessageBox::Information, kNoticeCaption, text, QMessageBox::Ok, ActiveParent());
        box.exec();
    }

    bool Question(const QString& text) override
    {
        QMessageBox box(QMessageBox::Information, kNoticeCaption, text, QMessageBox::Yes | QMessageBox::No,
                        ActiveParent());
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }

    void ErrorBox(const QString& text, const QString& caption) override
    {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, ActiveParent());
        box.exec();
    }

    std::optional<QString> OpenFile(const FileDialogRequest& request) override
    {
        QFileDialog dialog(ActiveParent());
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return Run(dialog, request);
    }

    std::optional<QString> SaveFile(const FileDialogRequest& request) override
    {
        QFileDialog dialog(ActiveParent());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        return Run(dialog, request);
    }

private:
    static std::optional<QString> Run(QFileDialog& dialog, const FileDialogRequest& request)
    {
        // Qt's own dialog behaves the same on every desktop and takes a
        // typed path in its file name box.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setOption(QFileDialog::ReadOnly, false);
        dialog.setDirectory(request.initialDir);
        if (!request.filter.isEmpty()) {
            // "shown text|pattern": the shown text names its pattern already
            // when it ends with it in parentheses.
            const int bar = request.filter.indexOf('|');
            const QString shown = request.filter.left(bar), pattern = request.filter.mid(bar + 1);
            dialog.setNameFilter(shown.endsWith("(" + pattern + ")") ? shown : shown + " (" + pattern + ")");
        }
        if (!request.defaultExt.isEmpty()) dialog.setDefaultSuffix(request.defaultExt);
        if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().first();
    }
};

DialogHost* installed = nullptr;

}  // namespace

DialogHost& Dialogs()
{
    static QtDialogHost qtHost;
    return installed ? *installed : qtHost;
}

void SetDialogHost(DialogHost* host) { installed = host; }

}  // namespace widgets
