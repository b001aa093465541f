// A DialogHost for tests: answers in turn from a script and records every
// box and dialog shown, so no test ever blocks on a modal box.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "widgets/dialogs.h"

namespace widgets {

class ScriptedDialogs : public DialogHost {
public:
    enum class Kind { Notice, Question, Error, Open, Save };
    struct Shown {
        Kind kind;
        QString text;     // message text, or the chosen path of a dialog
        QString caption;  // caption of a box
        FileDialogRequest request;
    };

    ScriptedDialogs() { SetDialogHost(this); }
    ~ScriptedDialogs() override { SetDialogHost(nullptr); }

    // Answers for the next question (true = Yes) and the next file dialog
    // (nothing = cancel), in the order they will be asked.
    void AnswerQuestion(bool yes) { questions_.push_back(yes); }
    void ChooseFile(std::optional<QString> path) { files_.push_back(std::move(path)); }
    // Runs while the next question is asked, before it is answered: what
    // may happen while the buyer reads it.
    void WhileAsking(std::function<void()> action) { whileAsking_ = std::move(action); }

    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<Shown> TakeShown() { return std::exchange(shown_, {}); }
    // Questions or dialogs that came with no scripted answer.
    int unanswered() const { return unanswered_; }
    bool ScriptUsedUp() const { return questions_.empty() && files_.empty(); }

    void Notice(const QString& text) override { shown_.push_back({Kind::Notice, text, kNoticeCaption, {}}); }
    bool Question(const QString& text) override
    {
        shown_.push_back({Kind::Question, text, kNoticeCaption, {}});
        if (auto action = std::exchange(whileAsking_, {})) action();
        if (questions_.empty()) {
            ++unanswered_;
            return false;
        }
        const bool yes = questions_.front();
        questions_.pop_front();
        return yes;
    }
    void ErrorBox(const QString& text, const QString& caption) override
    {
        shown_.push_back({Kind::Error, text, caption, {}});
    }
    std::optional<QString> OpenFile(const FileDialogRequest& request) override { return File(Kind::Open, request); }
    std::optional<QString> SaveFile(const FileDialogRequest& request) override { return File(Kind::Save, request); }

private:
    std::function<void()> whileAsking_;
    std::optional<QString> File(Kind kind, const FileDialogRequest& request)
    {
        std::optional<QString> answer;
        if (files_.empty()) {
            ++unanswered_;
        } else {
            answer = files_.front();
            files_.pop_front();
        }
        shown_.push_back({kind, answer.value_or(QString()), QString(), request});
        return answer;
    }

    std::deque<bool> questions_;
    std::deque<std::optional<QString>> files_;
    std::vector<Shown> shown_;
    int unanswered_ = 0;
};

}  // namespace widgets
