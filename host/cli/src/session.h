// One run of quorvel-cli on the host core: the settings of the ini file, the
// driver and module binding, the chip choice and this run's overrides, with
// an ImageBuffer as the image and the terminal progress bar.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "arguments.h"
#include "quorvel/host/host.h"
#include "quorvel/host/image_buffer.h"
#include "quorvel/platform/text_case.h"
#include "terminal_messages.h"
#include "terminal_progress.h"

namespace quorvel::cli {

class Session {
public:
    // folder: the working folder (the ini's folder); iniPath: the settings file.
    Session(const Options& options, std::string folder, std::string iniPath, TerminalProgress& progress,
            const TerminalMessages& messages);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Reads the settings only: no driver, no module (modules, chips, convert).
    // kExitOk, or kExitUsage after the host's message.
    int readSettings();
    // The module -m names, else the ini's lastmodule, upper-cased.
    std::string moduleName() const;
    // Loads the chip list of moduleName(); kExitUsage when it cannot be read.
    int loadChipList();

    // Everything a chip command needs: settings, driver, module, chip and the
    // overrides of the command line. kExitOk or kExitUsage. A board that
    // failed the driver's test ("Hardware error: %02X") ends it too, unless
    // the command is test: a blank check or a read of a port that reads FF
    // everywhere would look like success.
    int start();

    // After a device command: false when the virtual board could not store
    // the chip's new contents (it has said so), so the chip will not be as
    // asked once this run ends. Always true on a real board.
    bool virtualChipStored();

    // --save: the module, the chip and the option flags into the ini file.
    int saveIfAsked();

    host::Host& host() { return *m_host; }
    host::ImageBuffer& image() { return m_image; }
    const host::ChipEntry& chip() const { return *m_chip; }
    const Options& options() const { return m_options; }

    // The driver reaches the virtual board ([port] access=sim in the working folder's ini).
    bool onVirtualBoard() const;
    // Whether the ini's module list names the module.
    bool moduleConfigured(std::string_view name) const;

private:
    // After a module that could not be bound or whose chip list could not
    // be read: which modules there are.
    void reportModuleChoice() const;
    int selectChip();
    int applyOverrides();

    const Options& m_options;
    const TerminalMessages& m_messages;
    host::ImageBuffer m_image;
    std::unique_ptr<host::Host> m_host;
    const host::ChipEntry* m_chip = nullptr;
    bool m_settingsRead = false;
};

// The image a command works on, from file; when !ok its one error line has
// been reported (a raw file longer than the chip is refused unless
// --truncate). format: nullopt = from the name, else the contents.
image::LoadResult loadImageFile(const Options& options, const std::string& file, std::uint32_t size,
                                  std::uint8_t emptyByte, std::optional<image::ImageFormat> format);

// "" when an image of chipSize bytes (a set of them with --split or --merge)
// is one this command handles: at most the board's largest chip, or convert's
// limit, and within 4 GiB from --offset. Else the one-line error.
std::string imageSizeError(const Options& options, std::uint32_t chipSize);
// "" unless file is "-" for a raw image and standard output is a terminal.
std::string terminalSaveError(const std::string& file, image::ImageFormat format);
// "" unless --offset asks for addresses in a raw file, which has none.
std::string offsetSaveError(const Options& options, image::ImageFormat format);

// A line on stderr unless quiet (errors: reportError()).
void reportInfo(const Options& options, const std::string& text);

// A command to suggest, as it can be typed: "`quorvel-cli words`" with this
// run's --ini and, when asked, its -m and -c.
std::string suggest(const Options& options, std::string_view words, bool sameModuleAndChip = false);
// A word for the shell: quoted when it holds more than letters, digits and -_./=:.
std::string shellWord(std::string_view word);

}  // namespace quorvel::cli
