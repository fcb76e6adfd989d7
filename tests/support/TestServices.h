#pragma once

#include "ui/Services.h"

#include <QStringList>
#include <functional>

// Services that record what the windows asked for instead of showing a modal
// box; the clock and the folders are set by the test. HTTP stays real.
class TestServices : public wms::Services {
public:
    void showMessage(QWidget *, const QString &text) override { messages << text; }
    void showError(QWidget *, const QString &text) override
    {
        errors << text;
        if (onError)
            onError(text);
    }
    std::optional<QString> saveFileName(QWidget *, const QString &proposedPath, const QString &filter) override
    {
        proposedPaths << proposedPath;
        filters << filter;
        return saveAnswer;
    }
    void openFile(const QString &path) override { openedFiles << path; }
    QDateTime now() const override { return clock.isValid() ? clock : wms::Services::now(); }
    QString homeFolder() const override { return home; }
    QString documentsFolder() const override { return documents; }

    void clear()
    {
        messages.clear();
        errors.clear();
        proposedPaths.clear();
        filters.clear();
        openedFiles.clear();
        onError = nullptr;
    }

    // Starts a test afresh with the clock at this moment; true, so that a
    // fixture can do it in a member initialiser, before its windows exist.
    bool startAt(const QDateTime &moment)
    {
        clear();
        clock = moment;
        return true;
    }

    QStringList messages, errors, proposedPaths, filters, openedFiles;
    // Runs as each error is shown, to look at the window behind the box.
    std::function<void(const QString &)> onError;
    std::optional<QString> saveAnswer;
    QDateTime clock;
    QString home, documents;
};

// The one instance the test program's application object uses.
TestServices &testServices();
