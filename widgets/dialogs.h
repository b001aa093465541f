// Message boxes and file dialogs. Every box the program shows goes through
// one DialogHost: the real one shows modal Qt boxes, tests install a
// scripted one.
#pragma once

#include <QString>
#include <optional>

namespace widgets {

struct FileDialogRequest {
    QString initialDir;
    QString filter;      // "shown text|pattern", or empty for every file
    QString defaultExt;  // without the dot; empty for none
    QString fileName;    // offered again; empty at first
};

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // Caption "提示信息", information icon, one OK button.
    virtual void Notice(const QString& text) = 0;
    // Caption "提示信息", Yes and No with No the default; true for Yes.
    virtual bool Question(const QString& text) = 0;
    // Error icon, one OK button.
    virtual void ErrorBox(const QString& text, const QString& caption) = 0;
    // The chosen path, or nothing when cancelled.
    virtual std::optional<QString> OpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<QString> SaveFile(const FileDialogRequest& request) = 0;
};

// The host in use; the Qt one unless a test installed another.
DialogHost& Dialogs();
// Installs `host` (not owned); nullptr goes back to the Qt boxes.
void SetDialogHost(DialogHost* host);

extern const QString kNoticeCaption;  // 提示信息

}  // namespace widgets
