// The commands whose dialogs and buffer operations live in their own
// libraries: Settings, the Buffer menu, the Options menu and the about box.
#include "quorvel/gui/main_frame.h"

#include <algorithm>
#include <vector>

#include "quorvel/dialogs/about_box.h"
#include "quorvel/dialogs/buffer_commands.h"
#include "quorvel/dialogs/advanced_options.h"
#include "quorvel/dialogs/rom_set_dialog.h"
#include "quorvel/dialogs/settings_dialog.h"
#include "quorvel/hexedit/hex_edit_base.h"
#include "quorvel/hexedit/overview_strip.h"
#include "quorvel/host/host.h"
#include "quorvel/options/options_dialogs.h"
#include "quorvel/resources/ids.h"

namespace quorvel::gui {

using namespace quorvel::resources;

void CMainFrame::registerDialogHandlers()
{
    setCommandHandler(kIdSettings, [this] {
        const dialogs::SettingsOutcome outcome = dialogs::runSettingsDialog(this, m_host);
        if (outcome.accepted) {
            ApplyEditorColours();
            ApplyEditorFont();
        }
    });

    // The buffer operations work on the image the editor holds, of the chip's size.
    const auto buffer = [this](auto operation) {
        return [this, operation] {
            const std::vector<std::uint8_t> before(m_editor->GetBuffer(), m_editor->GetBuffer() + m_editor->length());
            runAsOneStep([&] { operation(*m_editor, m_host.cb().size); });
            if (!std::equal(before.begin(), before.end(), m_editor->GetBuffer())) imageChanged();
            m_editor->requestRepaint();
        };
    };
    setCommandHandler(kIdBufferFill, buffer([this](host::ImageOwner& image, std::uint32_t size) {
                          dialogs::runFillBuffer(this, image, size);
                      }));
    setCommandHandler(kIdBufferXor, buffer([this](host::ImageOwner& image, std::uint32_t size) {
                          dialogs::runXorBuffer(this, image, size);
                      }));
    setCommandHandler(kIdBufferSwap, buffer([](host::ImageOwner& image, std::uint32_t size) {
                          dialogs::runSwapBytes(image, size);
                      }));
    setCommandHandler(kIdBufferChecksum, buffer([](host::ImageOwner& image, std::uint32_t size) {
                          dialogs::showCheckSum(image, size);
                      }));
    setCommandHandler(kIdBufferCrc32, buffer([this](host::ImageOwner& image, std::uint32_t size) {
                          dialogs::showCrc32(this, image, size);
                      }));
    setCommandHandler(kIdBufferMd5, buffer([this](host::ImageOwner& image, std::uint32_t size) {
                          dialogs::showMd5(this, image, size);
                      }));

    setCommandHandler(kIdBufferRomSet, [this] {
        if (const auto chosen = dialogs::runRomSetDialog(this, m_romLane)) {
            m_romLane = *chosen;
            setFileName(m_fileName); // the caption names the part
        }
    });

    setCommandHandler(kIdOptionsGeneral, [this] { host::runGeneralOptions(this, m_host.settings(), m_host.cb()); });
    setCommandHandler(kIdOptionsDevice, [this] {
        if (host::runDeviceOptions(this, m_host.cb())) UpdateVoltagePanes();
    });
    setCommandHandler(kIdOptionsAdvanced, [this] { dialogs::runAdvancedOptions(this, m_host.cb(), m_host.chips()); });
    setCommandHandler(kIdAppAbout, [this] { dialogs::runAboutBox(m_host.cb().credit); });
}

} // namespace quorvel::gui
