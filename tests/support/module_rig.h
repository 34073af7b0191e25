// ModuleRig: everything a chip module test needs to run the real module on
// the virtual board through the real host.
//
//   quorvel::testing::ModuleRig rig("uveprom", "27C256");  // or ModuleRig(RigSetup)
//   ASSERT_TRUE(rig.started());           // driver and module bound
//   ASSERT_TRUE(rig.selectChip("27C256"));   // from the module's staged .cfg
//   EXPECT_EQ(rig.run(QV_CMD_READ), 0);       // dmain only
//   EXPECT_EQ(rig.runDeviceCommand(QV_CMD_BLANK), 0);  // with the host's reports
//   EXPECT_EQ(rig.messages(), std::vector<std::string>{});
//
// What it sets up, and takes down again at the end of the test:
// - a temporary working folder (the process's current folder while the rig
//   lives, because the driver reads section "port" of <cwd>/quorvel.ini) with
//   a quorvel.ini that lists the module, points moduledir at the staged
//   modules, selects the staged driver (portlatch.so by default), [port]
//   access=sim, [board] chip=<part> and store=<folder>/virtual-chips;
// - a VirtualClock (1 GHz) as the process clock, so delays cost no wall time;
// - ScriptedMessageBoxes: every box is recorded and answered (OK, or Yes for
//   Yes/No boxes, unless answer() queued something else);
// - a real Host with an ImageBuffer as the image and a RecordingProgress as
//   the progress window (progress().cancelAtStep(k) cancels from step k on);
// - the process-wide virtual board, reset before and after
//   (quorvel::sim::board(), also reachable as rig.board()).
//
// The board is reset when the rig is made, so a test that sets the board up
// in code (insertChip, faults) before the driver's init runs makes the rig
// with an empty RigSetup::module, sets up board(), then calls bindModule().
//
// A test that uses the rig links quorvel_module_rig and should depend on the
// module target it tests, so that the staged .so is up to date.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quorvel/host/device_commands.h"
#include "quorvel/host/host.h"
#include "quorvel/host/image_buffer.h"
#include "quorvel/platform/clock.h"
#include "quorvel/platform/message_box.h"
#include "quorvel/sim/board.h"
#include "port_hint.h"
#include "recording_progress.h"
#include "temp_folder.h"

namespace quorvel::testing {

struct RigSetup {
    std::string module;                  // bound at start-up; empty: call bindModule() later
    std::string part;                    // [board] chip=; empty: an empty socket
    std::string driver = "portlatch.so"; // a file of the staged drivers, or a path
    std::string boardLines;              // more key=value lines for [board] (faults)
    std::string portLines = "access=sim";// the lines of [port]
    bool confirmWrite = false;           // [options] conformation
    std::string moduleDir;               // empty: the staged modules
    // The staged chip lists with the board-row models appended (board_rows.h),
    // for tests of module rows that no shipped list names a part for.
    // Ignored with a moduleDir.
    bool boardRows = false;
};

class ModuleRig {
public:
    explicit ModuleRig(RigSetup setup = {});
    // The common case: this staged module, this part in the socket.
    ModuleRig(const std::string& module, const std::string& part);
    ~ModuleRig();
    ModuleRig(const ModuleRig&) = delete;
    ModuleRig& operator=(const ModuleRig&) = delete;

    // Start-up ran with a module and succeeded (a hardware error still counts
    // as started; see messages()).
    bool started() const { return m_startup == host::kStartupOk; }
    int startupResult() const { return m_startup; }

    // Binds a staged module by name (the first call starts the host with it).
    bool bindModule(const std::string& name);
    // Makes a chip of the bound module's chip list current (a blank image,
    // command 1, option values), as choosing it in the chip list does.
    bool selectChip(const std::string& name);
    // dmain with cmd = code, nothing else; kCommandRefused when no module
    // or driver is bound.
    int run(int code);
    // The whole host side: confirmation, status texts, dmain, the reports;
    // Write without the host's read before it, so that the module's own
    // per-byte checks are what the test sees.
    int runDeviceCommand(int code);

    host::Host& host() { return *m_host; }
    ControlBlock& cb() { return m_host->cb(); }
    host::ImageBuffer& image() { return m_image; }
    RecordingProgress& progress() { return m_progress; }
    platform::ScriptedMessageBoxes& boxes() { return m_boxes; }
    // The texts shown, the port hint after "Hardware error" taken off.
    std::vector<std::string> messages() const { return withoutPortHint(m_boxes.texts()); }
    // Queues the answer to the next message box (QV_IDOK, QV_IDCANCEL, ...).
    void answer(int button) { m_boxes.answer(button); }
    const std::vector<std::string>& statusTexts() const;
    platform::VirtualClock& clock() { return m_clock; }
    sim::VirtualBoard& board() { return sim::board(); }
    const TempFolder& folder() const { return m_folder; }

    // The build's stage folder (drivers/, modules/).
    static std::string stageDir();

private:
    void writeIni(const std::string& module);

    RigSetup m_setup;
    TempFolder m_folder;
    std::string m_previousCwd;
    platform::VirtualClock m_clock;
    platform::ScriptedMessageBoxes m_boxes;
    platform::MessageBoxService* m_previousBoxes = nullptr;
    host::ImageBuffer m_image;
    RecordingProgress m_progress;
    class Status;
    std::unique_ptr<Status> m_status;
    std::unique_ptr<host::Host> m_host;
    int m_startup = -1;
};

} // namespace quorvel::testing
