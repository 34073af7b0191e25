// The real main window over a real Host bound to the fixture driver and
// module, in a temporary working folder; message boxes and file dialogs
// answered by the test.
#pragma once

#include <QApplication>
#include <QComboBox>

#include <memory>
#include <string>

#include "host_bed.h"
#include "quorvel/gui/main_frame.h"
#include "quorvel/hexedit/hex_edit_base.h"

namespace quorvel::testing {

// Each answer is a path with the filter chosen: no format is "All images".
inline gui::ChosenFile chosenFile(const std::string& path, std::optional<image::ImageFormat> format = std::nullopt)
{
    return gui::ChosenFile{QString::fromStdString(path), format};
}

class ScriptedFiles final : public gui::FileChooser {
public:
    gui::ChosenFile openPath(QWidget*) override { return next(); }
    gui::ChosenFile savePath(QWidget*, const QString& initialName) override
    {
        offered.push_back(initialName);
        return next();
    }
    QList<gui::ChosenFile> answers;
    QStringList offered;

private:
    gui::ChosenFile next() { return answers.isEmpty() ? gui::ChosenFile{} : answers.takeFirst(); }
};

struct FrameBed : HostBed {
    std::unique_ptr<gui::CMainFrame> frame;
    ScriptedFiles files;

    // Start-up and the main window; module steering must be set before.
    gui::CMainFrame& open(const std::string& ini = fixtureIni())
    {
        startHost(ini);
        frame = std::make_unique<gui::CMainFrame>(*host);
        if (!frame->Create()) throw std::runtime_error("frame creation failed");
        frame->setFileChooser(&files);
        frame->show();
        settle();
        return *frame;
    }
    ~FrameBed() { frame.reset(); }

    hexedit::CHexEditBase& editor() { return *frame->editor(); }

    // Picks a list entry as the user does.
    void pickChip(int index)
    {
        frame->chipCombo()->setCurrentIndex(index);
        emit frame->chipCombo()->activated(index);
    }
    void pickModule(int index)
    {
        frame->moduleCombo()->setCurrentIndex(index);
        emit frame->moduleCombo()->activated(index);
    }
    static void settle()
    {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
};

} // namespace quorvel::testing
