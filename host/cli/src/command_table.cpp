#include "command_table.h"

namespace quorvel::cli {

namespace {

constexpr OptionInfo kOptions[] = {
    {"-m", "--module", "NAME", "chip module (default: the ini's lastmodule)", "module"},
    {"-c", "--chip", "NAME", "chip of the module's list (default: the ini's lastchip)", "chip"},
    {"", "--ini", "PATH", "settings file (default: ./quorvel.ini); the program works in its folder", "file"},
    {"", "--format", "F",
     "raw, ihex or srec (default: from the file name, then its contents;\nfor convert, the format of OUT)",
     "raw ihex srec"},
    {"", "--force-write", "on|off", "the force-write option flag for this run", "on off"},
    {"", "--write-check", "on|off", "the write-check option flag for this run", "on off"},
    {"", "--test-insertion", "on|off", "the test-insertion option flag for this run", "on off"},
    {"", "--vcc", "V", "Vcc for this run, in volts (for example 5.0)", ""},
    {"", "--vpp", "V", "Vpp for this run, in volts (for example 12.5)", ""},
    {"", "--vid", "V", "the identifier voltage on A9 for this run, in volts", ""},
    {"", "--alg", "NAME", "algorithm group of the chip list", ""},
    {"", "--set", "NAME=VALUE", "a module option (see the module's advanced options)", ""},
    {"", "--no-verify", "", "write without verifying afterwards", ""},
    {"", "--truncate", "",
     "a raw FILE (or IN) longer than the chip: take its first bytes\n(without it such a file is refused)", ""},
    {"", "--erase", "", "erase an electrically erasable chip first when it cannot take FILE as it is", ""},
    {"", "--ignore-id", "", "go on even when the chip's ID is not the one its chip list row names", ""},
    {"", "--size", "N", "image size for convert and hash when no chip is chosen (at most 16 MB)", ""},
    {"", "--offset", "ADDR",
     "the file address of chip address 0 (hex with 0x, or decimal): write,\nverify and convert IN take the file "
     "from there, read and an ihex or\nsrec convert OUT write their records from there; a raw FILE or IN\nskips "
     "ADDR bytes",
     ""},
    {"", "--overlap", "last",
     "a later record may give bytes other values (each range is told);\nwithout it such a file is refused",
     "last refuse"},
    {"", "--split", "N", "a ROM set of N chips (2 or 4): the chip is lane K (--part) of the file", ""},
    {"", "--merge", "N", "a ROM set of N chips (2 or 4): the chip goes into lane K (--part) of the\nfile, which is "
                         "made or updated", ""},
    {"", "--part", "K", "the lane of --split or --merge, from 0", ""},
    {"", "--width", "W", "bytes a lane takes in a turn with --split or --merge (1 or 2)", ""},
    {"", "--passes", "N",
     "read the chip N times and compare (1 to 100, default 1); a byte that\ndiffers fails the read (named with its "
     "bits) and FILE is not written",
     ""},
    {"", "--hash", "", "MD5 and SHA-256 beside the CRC-32 and SHA-1", ""},
    {"", "--repeat", "",
     "a production run, chip after chip (Enter for the next; q or Ctrl-D\nends it), one result line each, then a "
     "summary",
     ""},
    {"", "--count", "N", "with --repeat: that many chips (without it, until the run is ended)", ""},
    {"", "--serial", "ADDR:START[:STEP]",
     "patch each chip's copy with its serial number at ADDR (the first\nSTART, then STEP more each chip; needs "
     "--log)",
     ""},
    {"", "--serial-format", "le16|be16|le32|be32|bcd4|bcd8|ascii:N", "how the serial number is stored (default le16)",
     "le16 be16 le32 be32 bcd4 bcd8"},
    {"", "--log", "FILE", "one JSON line per chip of the run; the next serial is kept in\nFILE.serial", "file"},
    {"", "--board", "FILE.ini",
     "a board of the run: its settings file names its port or virtual board\n(once per board: all run in "
     "parallel)",
     "file"},
    {"", "--find", "TEXT", "list the chips whose name contains TEXT (without -m: in every module)", ""},
    {"", "--virtual", "CHIP", "set up the virtual board with CHIP in its socket", "chip"},
    {"-y", "--yes", "", "answer yes to the question (asked first: y or n on a terminal, Enter is\nno; without a "
                        "terminal: no)", ""},
    {"", "--save", "", "store module, chip and options in the ini file afterwards", ""},
    {"", "--wait", "", "when another process is using the board, wait for it\n(without it the command is refused "
                       "with exit 2)", ""},
    {"-q", "--quiet", "", "errors only: no progress, status or questions answered by --yes", ""},
    {"-h", "--help", "", "the help of the command (or the list of commands)", ""},
    {"", "--version", "", "the version", ""},
};

// What every chip command takes.
#define CHIP_OPTIONS                                                                                          \
    "--module --chip --ini --force-write --write-check --test-insertion --vcc --vpp --vid --alg --set --save " \
    "--wait --quiet --help"

constexpr std::string_view kChipExit =
    "0 success; 1 the chip operation failed, differed, was not blank or was\ncancelled; 2 usage, settings, driver "
    "or module errors, or the board is busy;\n128 + N ended by signal N (130 for Ctrl-C) after the power-down";
constexpr std::string_view kPlainExit = "0 success; 2 usage, settings, driver or module errors";
constexpr std::string_view kDoctorExit = "0 every check passed; 1 a check failed; 2 the checks cannot run";

constexpr CommandInfo kCommands[] = {
    {"modules", "", 0, 0, "list the configured chip modules", "", "--ini --quiet --help", kPlainExit,
     "quorvel-cli modules"},
    {"chips", "", 0, 0, "list the chips of a module",
     "The module of -m, else the one used last; --find TEXT lists the chips whose\nname contains TEXT (without -m: "
     "in every module).",
     "--module --find --ini --quiet --help", kPlainExit, "quorvel-cli chips -m UVEPROM --find 27C2"},
    {"read", " FILE", 1, 1, "read the chip into FILE", "",
     CHIP_OPTIONS " --format --offset --merge --part --width --passes --hash", kChipExit, "quorvel-cli read -m UVEPROM -c27C256 out.hex"},
    {"write", " FILE", 1, 1, "write FILE into the chip, then verify it",
     "The chip is read first, and a chip that cannot take FILE is left as it is.\nWith --repeat, a production run: "
     "chip after chip, the socket powered down\nwhile each goes in.",
     CHIP_OPTIONS " --yes --format --no-verify --truncate --erase --ignore-id --offset --overlap --split --part "
                  "--width --hash --repeat --count --serial --serial-format --log --board",
     kChipExit, "quorvel-cli write -m UVEPROM -c 27C256 -y firmware.hex"},
    {"verify", " FILE", 1, 1, "compare the chip with FILE; lists the differing bytes", "",
     CHIP_OPTIONS " --format --truncate --offset --overlap --split --part --width --hash", kChipExit,
     "quorvel-cli verify firmware.hex"},
    {"blank", "", 0, 0, "check that the chip is blank", "", CHIP_OPTIONS, kChipExit, "quorvel-cli blank -c 27C256"},
    {"erase", "", 0, 0, "erase the chip", "", CHIP_OPTIONS " --yes --ignore-id", kChipExit,
     "quorvel-cli erase -m JEDECFLASH -c SST39SF010A -y"},
    {"id", "", 0, 0, "read the chip's identifier", "", CHIP_OPTIONS, kChipExit, "quorvel-cli id -m JEDECFLASH"},
    {"detect", "", 0, 0, "read the identifier and name the chip of the list with it",
     "Reads the identifier as id does and names the chip of the module's list that has it.", CHIP_OPTIONS, kChipExit, "quorvel-cli detect -m JEDECFLASH"},
    {"lock", "", 0, 0, "program the lock or protection bits", "The level is the module option LockBits.",
     CHIP_OPTIONS " --yes --ignore-id", kChipExit, "quorvel-cli lock -m MCUPROG -c AT89C51 --set LockBits=2 -y"},
    {"test", "", 0, 0, "exercise the board (the TEST module)", "", CHIP_OPTIONS, kChipExit,
     "quorvel-cli test -m TEST"},
    {"hash", " FILE", 1, 1, "print the CRC-32 and SHA-1 of FILE, as ROM lists give them",
     "--hash prints MD5 and SHA-256 too. The size is the file's unless -c CHIP or\n--size N gives it; --split N "
     "--part K takes the part one chip of a ROM set\nholds, --offset the file from that address.",
     "--module --chip --ini --format --size --truncate --offset --overlap --split --part --width --hash --quiet "
     "--help",
     kPlainExit, "quorvel-cli hash --split 2 --part 1 set.bin"},
    {"convert", " IN OUT", 2, 2, "convert an image between raw, Intel HEX and S-record",
     "--format names the format of OUT; the size is the chip's (-m, -c) or --size.",
     "--module --chip --ini --format --size --truncate --offset --overlap --split --merge --part --width --quiet "
     "--help",
     kPlainExit, "quorvel-cli convert --format srec firmware.hex firmware.s19"},
    {"init", "", 0, 0, "write a starter quorvel.ini for the installed modules",
     "Writes quorvel.ini in the current folder for the installed drivers and modules;\n"
     "init --virtual CHIP sets up the virtual board with CHIP in its socket.", "--virtual --ini --quiet --help",
     kPlainExit, "quorvel-cli init --virtual 27C256"},
    {"doctor", "", 0, 0, "check the port, its access, the settings and the board",
     "One line each, with what mends a failed check.", "--module --chip --ini --wait --quiet --help", kDoctorExit,
     "quorvel-cli doctor"},
    {"uv-erase", "", 0, 0, "virtual board only: UV-erase the EPROM in its socket",
     "A real UV-EPROM goes in a UV eraser.", "--ini --quiet --help", kPlainExit, "quorvel-cli uv-erase"},
    {"help", " [COMMAND]", 0, 1, "the help of a command, or the list of commands", "", "--help", kPlainExit,
     "quorvel-cli help write"},
};

}  // namespace

std::span<const OptionInfo> allOptions() { return kOptions; }
std::span<const CommandInfo> allCommands() { return kCommands; }

const CommandInfo* findCommand(std::string_view name) {
    for (const CommandInfo& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

const OptionInfo* findOption(std::string_view name) {
    for (const OptionInfo& o : kOptions)
        if (!name.empty() && (o.shortName == name || o.longName == name)) return &o;
    return nullptr;
}

}  // namespace quorvel::cli
