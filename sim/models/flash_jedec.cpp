// 5 V flash with JEDEC command sequences (29F, 39SF, 49F and the 32 KB
// 29C-class part): unlock cycles, byte program, chip erase, autoselect,
// reset and, on the Atmel 49F parts, the boot-block lockout.
//
// Commands are taken on the write strobe: the address when the later of /CE
// and /WE falls, the data when the first of them rises, /OE high throughout.
// Program and erase run on the part's own timer; while they run every read
// shows the status byte (DQ7 the complement of the programmed bit 7, or 0
// during an erase; DQ6 toggling on each read; on the AMD parts DQ3 during an
// erase and DQ5 once the time limit is exceeded).
#include <algorithm>
#include <map>
#include <vector>

#include "flash_pins.h"

namespace quorvel::sim {
namespace {

using namespace flash;

enum class Vendor { Amd, Atmel, Sst };

struct JedecPart {
    const char* part;
    const char* description;
    std::uint32_t size;
    FlashPackage package;
    Vendor vendor;
    std::uint16_t manufacturer;   // above FFh: continuation code 7Fh, then the code 100h higher
    std::uint16_t device;
    std::uint16_t commandMask;    // address bits the part compares in command cycles
    std::uint32_t programUs;      // typical byte program time
    std::uint32_t chipEraseMs;    // typical chip erase time
    std::uint32_t bootBlockBytes; // lockable boot block from address 0; 0: no lockout
    bool highVoltageId;           // autoselect with 12 V on A9
    int resetPin;                 // socket pin of RESET#, 0 when none
    bool listed;                  // named by the jedecflash chip list
};

// 0x5555/0x2AAA with A14-A0 decoded, or 0x555/0x2AA with A10-A0 decoded
// (those parts also take 0x5555/0x2AAA, whose low bits are the same).
constexpr std::uint16_t kDecodes15 = 0x7FFF;
constexpr std::uint16_t kDecodes11 = 0x07FF;
// 0x555/0xAAA with A11-A0 decoded (ST M29F002).
constexpr std::uint16_t kDecodes12 = 0x0FFF;

// Listed parts (identifiers and command addresses from flashrom's chip table,
// times from the makers' datasheets), by size, then maker; then the
// board-row model of the 32 KB row, which no chip list names.
constexpr JedecPart kParts[] = {
    {.part = "AT49F512",
     .description = "64 KB 5 V flash (Atmel), IDs 1F 03, commands at 5555/2AAA, program 10 us, chip erase 10000 ms; software ID; boot-block lockout not modelled",
     .size = 65536, .package = kDip32Jedec, .vendor = Vendor::Atmel, .manufacturer = 0x1F, .device = 0x03,
     .commandMask = kDecodes15, .programUs = 10, .chipEraseMs = 10000, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "V29C51000B",
     .description = "64 KB 5 V flash (Mosel Vitelic), IDs 40 A0, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 65536, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0xA0,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "V29C51000T",
     .description = "64 KB 5 V flash (Mosel Vitelic), IDs 40 00, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 65536, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0x00,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "V29LC51000",
     .description = "64 KB 5 V flash (Mosel Vitelic), IDs 40 20, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 65536, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0x20,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "SST39SF512",
     .description = "64 KB 5 V flash (SST), IDs BF B4, commands at 5555/2AAA, times not confirmed (modelled: 14 us, 70 ms); software ID only; times of its family sheet",
     .size = 65536, .package = kDip32Jedec, .vendor = Vendor::Sst, .manufacturer = 0xBF, .device = 0xB4,
     .commandMask = kDecodes15, .programUs = 14, .chipEraseMs = 70, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "Am29F010",
     .description = "128 KB 5 V flash (AMD), IDs 01 20, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x01, .device = 0x20,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "Am29F010A",
     .description = "128 KB 5 V flash (AMD), IDs 01 20, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x01, .device = 0x20,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "Am29F010B",
     .description = "128 KB 5 V flash (AMD), IDs 01 20, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x01, .device = 0x20,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "AT49F001N",
     .description = "128 KB 5 V flash (Atmel), IDs 1F 05, commands at 5555/2AAA, program 10 us, chip erase 10000 ms; 16 KB boot block with lockout",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Atmel, .manufacturer = 0x1F, .device = 0x05,
     .commandMask = kDecodes15, .programUs = 10, .chipEraseMs = 10000, .bootBlockBytes = 16384,
     .highVoltageId = false, .resetPin = 0, .listed = true},
    {.part = "AT49F001NT",
     .description = "128 KB 5 V flash (Atmel), IDs 1F 04, commands at 5555/2AAA, program 10 us, chip erase 10000 ms; top boot block (lockout not modelled)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Atmel, .manufacturer = 0x1F, .device = 0x04,
     .commandMask = kDecodes15, .programUs = 10, .chipEraseMs = 10000, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "AT49F010",
     .description = "128 KB 5 V flash (Atmel), IDs 1F 17, commands at 5555/2AAA, times not confirmed (modelled: 50 us, 10000 ms); byte program 50 us; 8 KB boot block with lockout; no high-voltage A9 rating: software ID",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Atmel, .manufacturer = 0x1F, .device = 0x17,
     .commandMask = kDecodes15, .programUs = 50, .chipEraseMs = 10000, .bootBlockBytes = 8192, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "AT49HF010",
     .description = "128 KB 5 V flash (Atmel), IDs 1F 17, commands at 5555/2AAA, times not confirmed (modelled: 50 us, 10000 ms); as AT49F010",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Atmel, .manufacturer = 0x1F, .device = 0x17,
     .commandMask = kDecodes15, .programUs = 50, .chipEraseMs = 10000, .bootBlockBytes = 8192, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "EN29F010",
     .description = "128 KB 5 V flash (Eon), IDs 7F 1C 20 (continuation code 7F at 0, 1C at 100h), commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x7F1C, .device = 0x20,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F001B",
     .description = "128 KB 5 V flash (Macronix), IDs C2 19, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0x19,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F001T",
     .description = "128 KB 5 V flash (Macronix), IDs C2 18, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0x18,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "V29C51001B",
     .description = "128 KB 5 V flash (Mosel Vitelic), IDs 40 A1, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0xA1,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "V29C51001T",
     .description = "128 KB 5 V flash (Mosel Vitelic), IDs 40 01, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0x01,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "V29LC51001",
     .description = "128 KB 5 V flash (Mosel Vitelic), IDs 40 60, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0x60,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "SST39SF010A",
     .description = "128 KB 5 V flash (SST), IDs BF B5, commands at 5555/2AAA, program 14 us, chip erase 70 ms; software ID only",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Sst, .manufacturer = 0xBF, .device = 0xB5,
     .commandMask = kDecodes15, .programUs = 14, .chipEraseMs = 70, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "F29C51001B",
     .description = "128 KB 5 V flash (SyncMOS), IDs 40 A1, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0xA1,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "F29C51001T",
     .description = "128 KB 5 V flash (SyncMOS), IDs 40 01, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0x01,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "S29C51001B",
     .description = "128 KB 5 V flash (SyncMOS), IDs 40 A1, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0xA1,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "S29C51001T",
     .description = "128 KB 5 V flash (SyncMOS), IDs 40 01, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0x01,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "W39F010",
     .description = "128 KB 5 V flash (Winbond), IDs DA A1, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 131072, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xDA, .device = 0xA1,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "Am29F002BB",
     .description = "256 KB 5 V flash (AMD), IDs 01 34, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms); RESET# on pin 1",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x01, .device = 0x34,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 1, .listed = true},
    {.part = "Am29F002BT",
     .description = "256 KB 5 V flash (AMD), IDs 01 B0, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms); RESET# on pin 1",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x01, .device = 0xB0,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 1, .listed = true},
    {.part = "Am29F002NBB",
     .description = "256 KB 5 V flash (AMD), IDs 01 34, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x01, .device = 0x34,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "Am29F002NBT",
     .description = "256 KB 5 V flash (AMD), IDs 01 B0, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x01, .device = 0xB0,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "Am29F002T",
     .description = "256 KB 5 V flash (AMD), IDs 01 B0, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms); the Am29F002BT; RESET# on pin 1",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x01, .device = 0xB0,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 1, .listed = true},
    {.part = "A29002B",
     .description = "256 KB 5 V flash (AMIC), IDs 37 0D, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x37, .device = 0x0D,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "A29002T",
     .description = "256 KB 5 V flash (AMIC), IDs 37 8C, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x37, .device = 0x8C,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "A290021B",
     .description = "256 KB 5 V flash (AMIC), IDs 37 0D, commands at 555/2AA, program 35 us, chip erase not confirmed (modelled: 100 ms); the A29002B without RESET#",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x37, .device = 0x0D,
     .commandMask = kDecodes11, .programUs = 35, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "A290021T",
     .description = "256 KB 5 V flash (AMIC), IDs 37 8C, commands at 555/2AA, program 35 us, chip erase not confirmed (modelled: 100 ms); the A29002T without RESET#",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x37, .device = 0x8C,
     .commandMask = kDecodes11, .programUs = 35, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "AT49F002",
     .description = "256 KB 5 V flash (Atmel), IDs 1F 07, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms); 16 KB boot block with lockout",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Atmel, .manufacturer = 0x1F, .device = 0x07,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 16384, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "AT49F002N",
     .description = "256 KB 5 V flash (Atmel), IDs 1F 07, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms); 16 KB boot block with lockout",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Atmel, .manufacturer = 0x1F, .device = 0x07,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 16384, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "AT49F002NT",
     .description = "256 KB 5 V flash (Atmel), IDs 1F 08, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms); top boot block (lockout not modelled)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Atmel, .manufacturer = 0x1F, .device = 0x08,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "AT49F002T",
     .description = "256 KB 5 V flash (Atmel), IDs 1F 08, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms); top boot block (lockout not modelled)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Atmel, .manufacturer = 0x1F, .device = 0x08,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "AT49F020",
     .description = "256 KB 5 V flash (Atmel), IDs 1F 0B, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Atmel, .manufacturer = 0x1F, .device = 0x0B,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "EN29F002AB",
     .description = "256 KB 5 V flash (Eon), IDs 7F 1C 7F 97 (continuation codes at 0 and 1, the codes at 100h and 101h), commands at 555/AAA, program 10 us, chip erase 3500 ms; RESET# taken as pin 1, the pin the 2 Mbit pinout leaves free",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x7F1C, .device = 0x7F97,
     .commandMask = kDecodes12, .programUs = 10, .chipEraseMs = 3500, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 1, .listed = true},
    {.part = "EN29F002ANB",
     .description = "256 KB 5 V flash (Eon), IDs 7F 1C 7F 97 (continuation codes at 0 and 1, the codes at 100h and 101h), commands at 555/AAA, program 10 us, chip erase 3500 ms",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x7F1C, .device = 0x7F97,
     .commandMask = kDecodes12, .programUs = 10, .chipEraseMs = 3500, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "EN29F002ANT",
     .description = "256 KB 5 V flash (Eon), IDs 7F 1C 7F 92 (continuation codes at 0 and 1, the codes at 100h and 101h), commands at 555/AAA, program 10 us, chip erase 3500 ms",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x7F1C, .device = 0x7F92,
     .commandMask = kDecodes12, .programUs = 10, .chipEraseMs = 3500, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "EN29F002AT",
     .description = "256 KB 5 V flash (Eon), IDs 7F 1C 7F 92 (continuation codes at 0 and 1, the codes at 100h and 101h), commands at 555/AAA, program 10 us, chip erase 3500 ms; RESET# taken as pin 1, the pin the 2 Mbit pinout leaves free",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x7F1C, .device = 0x7F92,
     .commandMask = kDecodes12, .programUs = 10, .chipEraseMs = 3500, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 1, .listed = true},
    {.part = "EN29F002B",
     .description = "256 KB 5 V flash (Eon), IDs 7F 1C 7F 97 (continuation codes at 0 and 1, the codes at 100h and 101h), commands at 555/AAA, times not confirmed (modelled: 10 us, 3500 ms, the A version's); RESET# taken as pin 1, the pin the 2 Mbit pinout leaves free",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x7F1C, .device = 0x7F97,
     .commandMask = kDecodes12, .programUs = 10, .chipEraseMs = 3500, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 1, .listed = true},
    {.part = "EN29F002NB",
     .description = "256 KB 5 V flash (Eon), IDs 7F 1C 7F 97 (continuation codes at 0 and 1, the codes at 100h and 101h), commands at 555/AAA, times not confirmed (modelled: 10 us, 3500 ms, the A version's)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x7F1C, .device = 0x7F97,
     .commandMask = kDecodes12, .programUs = 10, .chipEraseMs = 3500, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "EN29F002NT",
     .description = "256 KB 5 V flash (Eon), IDs 7F 1C 7F 92 (continuation codes at 0 and 1, the codes at 100h and 101h), commands at 555/AAA, times not confirmed (modelled: 10 us, 3500 ms, the A version's)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x7F1C, .device = 0x7F92,
     .commandMask = kDecodes12, .programUs = 10, .chipEraseMs = 3500, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "EN29F002T",
     .description = "256 KB 5 V flash (Eon), IDs 7F 1C 7F 92 (continuation codes at 0 and 1, the codes at 100h and 101h), commands at 555/AAA, times not confirmed (modelled: 10 us, 3500 ms, the A version's); RESET# taken as pin 1, the pin the 2 Mbit pinout leaves free",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x7F1C, .device = 0x7F92,
     .commandMask = kDecodes12, .programUs = 10, .chipEraseMs = 3500, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 1, .listed = true},
    {.part = "F49B002UA",
     .description = "256 KB 5 V flash (ESMT), IDs 8C 00, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x8C, .device = 0x00,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "HY29F002B",
     .description = "256 KB 5 V flash (Hyundai), IDs AD 34, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xAD, .device = 0x34,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "HY29F002T",
     .description = "256 KB 5 V flash (Hyundai), IDs AD B0, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xAD, .device = 0xB0,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F002B",
     .description = "256 KB 5 V flash (Macronix), IDs C2 34, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0x34,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F002NB",
     .description = "256 KB 5 V flash (Macronix), IDs C2 34, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0x34,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F002NT",
     .description = "256 KB 5 V flash (Macronix), IDs C2 B0, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0xB0,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F002T",
     .description = "256 KB 5 V flash (Macronix), IDs C2 B0, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0xB0,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F022B",
     .description = "256 KB 5 V flash (Macronix), IDs C2 37, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0x37,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F022NB",
     .description = "256 KB 5 V flash (Macronix), IDs C2 37, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0x37,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F022NT",
     .description = "256 KB 5 V flash (Macronix), IDs C2 36, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0x36,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F022T",
     .description = "256 KB 5 V flash (Macronix), IDs C2 36, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0x36,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "V29LC51002",
     .description = "256 KB 5 V flash (Mosel Vitelic), IDs 40 82, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0x82,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "Pm29F002B",
     .description = "256 KB 5 V flash (PMC), IDs 9D 2D, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x9D, .device = 0x2D,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "Pm29F002T",
     .description = "256 KB 5 V flash (PMC), IDs 9D 1D, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x9D, .device = 0x1D,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "SST39SF020A",
     .description = "256 KB 5 V flash (SST), IDs BF B6, commands at 5555/2AAA, program 14 us, chip erase 70 ms; software ID only",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Sst, .manufacturer = 0xBF, .device = 0xB6,
     .commandMask = kDecodes15, .programUs = 14, .chipEraseMs = 70, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "M29F002B",
     .description = "256 KB 5 V flash (ST), IDs 20 34, commands at 555/AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x20, .device = 0x34,
     .commandMask = kDecodes12, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "M29F002NT",
     .description = "256 KB 5 V flash (ST), IDs 20 B0, commands at 555/AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x20, .device = 0xB0,
     .commandMask = kDecodes12, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "M29F002T",
     .description = "256 KB 5 V flash (ST), IDs 20 B0, commands at 555/AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x20, .device = 0xB0,
     .commandMask = kDecodes12, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "TMS29F002RB",
     .description = "256 KB 5 V flash (TI), IDs 01 34, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x01, .device = 0x34,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "TMS29F002RT",
     .description = "256 KB 5 V flash (TI), IDs 01 B0, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x01, .device = 0xB0,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "W49F002N",
     .description = "256 KB 5 V flash (Winbond), IDs DA 0B, commands at 5555/2AAA, program 35 us, chip erase 100 ms; as W49F002U without RESET#",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xDA, .device = 0x0B,
     .commandMask = kDecodes15, .programUs = 35, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "W49F002U",
     .description = "256 KB 5 V flash (Winbond), IDs DA 0B, commands at 5555/2AAA, program 35 us, chip erase 100 ms; RESET# on pin 1; 12 V hardware ID",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xDA, .device = 0x0B,
     .commandMask = kDecodes15, .programUs = 35, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = true,
     .resetPin = 1, .listed = true},
    {.part = "W49F020",
     .description = "256 KB 5 V flash (Winbond), IDs DA 8C, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 262144, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xDA, .device = 0x8C,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "Am29F040",
     .description = "512 KB 5 V flash (AMD), IDs 01 A4, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x01, .device = 0xA4,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "Am29F040B",
     .description = "512 KB 5 V flash (AMD), IDs 01 A4, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x01, .device = 0xA4,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "A29040B",
     .description = "512 KB 5 V flash (AMIC), IDs 37 86, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x37, .device = 0x86,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "AT49F040",
     .description = "512 KB 5 V flash (Atmel), IDs 1F 13, commands at 5555/2AAA, program 50 us, chip erase 10000 ms; 16 KB boot block with lockout; 12 V hardware ID",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Atmel, .manufacturer = 0x1F, .device = 0x13,
     .commandMask = kDecodes15, .programUs = 50, .chipEraseMs = 10000, .bootBlockBytes = 16384, .highVoltageId = true,
     .resetPin = 0, .listed = true},
    {.part = "BM29F040",
     .description = "512 KB 5 V flash (Bright), IDs AD 40, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xAD, .device = 0x40,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MBM29F004BC",
     .description = "512 KB 5 V flash (Fujitsu), IDs 04 7B, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms); not listed: command addresses not confirmed",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x04, .device = 0x7B,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = false},
    {.part = "MBM29F004TC",
     .description = "512 KB 5 V flash (Fujitsu), IDs 04 77, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms); not listed: command addresses not confirmed",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x04, .device = 0x77,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = false},
    {.part = "HY29F040A",
     .description = "512 KB 5 V flash (Hyundai), IDs AD A4, commands at 555/2AA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xAD, .device = 0xA4,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F004B",
     .description = "512 KB 5 V flash (Macronix), IDs C2 46, commands at 555/2AA, program 7 us, chip erase 4000 ms",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0x46,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 4000, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F004T",
     .description = "512 KB 5 V flash (Macronix), IDs C2 45, commands at 555/2AA, program 7 us, chip erase 4000 ms",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0x45,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 4000, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "MX29F040",
     .description = "512 KB 5 V flash (Macronix), IDs C2 A4, commands at 555/2AA, program 7 us, chip erase 4000 ms",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0xC2, .device = 0xA4,
     .commandMask = kDecodes11, .programUs = 7, .chipEraseMs = 4000, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "V29C51004B",
     .description = "512 KB 5 V flash (Mosel Vitelic), IDs 40 A3, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0xA3,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "V29C51004T",
     .description = "512 KB 5 V flash (Mosel Vitelic), IDs 40 03, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0x03,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "V29C51400B",
     .description = "512 KB 5 V flash (Mosel Vitelic), IDs 40 B3, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0xB3,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "V29C51400T",
     .description = "512 KB 5 V flash (Mosel Vitelic), IDs 40 13, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0x13,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "SST39SF040",
     .description = "512 KB 5 V flash (SST), IDs BF B7, commands at 5555/2AAA, program 14 us, chip erase 70 ms; software ID only",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Sst, .manufacturer = 0xBF, .device = 0xB7,
     .commandMask = kDecodes15, .programUs = 14, .chipEraseMs = 70, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "M29F040B",
     .description = "512 KB 5 V flash (ST), IDs 20 E2, commands at 555/2AA, times not confirmed (modelled: 10 us, 2500 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x20, .device = 0xE2,
     .commandMask = kDecodes11, .programUs = 10, .chipEraseMs = 2500, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "F29C51004B",
     .description = "512 KB 5 V flash (SyncMOS), IDs 40 A3, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0xA3,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "F29C51004T",
     .description = "512 KB 5 V flash (SyncMOS), IDs 40 03, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0x03,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "S29C51004B",
     .description = "512 KB 5 V flash (SyncMOS), IDs 40 A3, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0xA3,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "S29C51004T",
     .description = "512 KB 5 V flash (SyncMOS), IDs 40 03, commands at 5555/2AAA, times not confirmed (modelled: 7 us, 100 ms)",
     .size = 524288, .package = kDip32Jedec, .vendor = Vendor::Amd, .manufacturer = 0x40, .device = 0x03,
     .commandMask = kDecodes15, .programUs = 7, .chipEraseMs = 100, .bootBlockBytes = 0, .highVoltageId = false,
     .resetPin = 0, .listed = true},
    {.part = "AT29C256",
     .description = "board-row model, 32 KB 5 V flash, IDs 1F DC, commands at 5555/2AAA. Modelled as the board's 32 KB flash row "
                    "wires it: 27C256 pinout with write enable on pin 1 (the real part has /WE on pin 27 and A14 on pin 1), and each "
                    "loaded byte programs on its own in 20 us (the real part rewrites its 64-byte sector)",
     .size = 32768, .package = kDip28WeOnPin1, .vendor = Vendor::Atmel, .manufacturer = 0x1F, .device = 0xDC,
     .commandMask = kDecodes15, .programUs = 20, .chipEraseMs = 20, .bootBlockBytes = 0, .highVoltageId = true,
     .resetPin = 0, .listed = false},
};

// Where the command sequence stands after the writes so far.
enum class Sequence { Idle, Unlock1, Unlock2, ProgramArmed, Erase1, Erase2, Erase3 };
enum class Busy { None, Program, Erase };

class JedecFlashModel final : public ChipModel {
public:
    JedecFlashModel(const JedecPart& part, const ChipFaults& faults)
        : m_part(part), m_faults(faults), m_addressBits(addressBitsFor(part.size)), m_array(part.size, 0xFF),
          m_watched(pinMask(part.package.vccPin) | pinMask(kPinCe) | pinMask(kPinOe) | pinMask(part.package.wePin) |
                    pinMask(part.resetPin) | pinMask(pin1()) | pinMask(kPinA9)) {}

    std::string_view partNumber() const override { return m_part.part; }
    SocketKind socket() const override { return SocketKind::Dip32; }

    void pinsChanged(const SocketPins& pins, std::uint64_t nowNs) override {
        EventTime time(nowNs);
        pinsChangedAt(pins, time);
    }
    int dataOut(const SocketPins& pins, std::uint64_t nowNs) override {
        EventTime time(nowNs);
        return dataOutAt(pins, time);
    }

    // A running program or erase is settled against the clock only where
    // the outcome depends on it: a write, a warning, the power going, a
    // read. Until then it may have ended unnoticed; nothing else looks.
    void pinsChangedAt(const SocketPins& pins, EventTime& time) override {
        const FlashBus bus = busOn(pins, m_part.package);
        if (!bus.powered || inReset(pins)) {
            settleBusy(time);
            powerLost();
            m_bus = bus;
            return;
        }
        if (levelsOutOfRange(pins)) {
            settleBusy(time);
            checkLevels(pins);
        }
        if (!m_bus.writing() && bus.writing()) m_latchedAddress = addressOn(pins, m_addressBits);
        if (m_bus.writing() && !bus.writing()) {
            settleBusy(time);
            writeCycle(m_latchedAddress, std::uint8_t(pins.boardDataOrPull()), time);
        }
        // The toggle bit only shows while busy; after a busy spell it is dead
        // until the next one clears it, so an unsettled spell may flip it.
        if (!m_bus.reading() && bus.reading() && m_busy != Busy::None) m_toggle ^= 0x40;
        m_bus = bus;
    }

    // The bus strobes, the power, the reset and the pins checked for high
    // voltages; addresses and data are read off the pins at the strobes.
    // (Pin 0 stands for "no such pin" and is never driven.)
    PinMask watchedPins() const override { return m_watched; }

    int dataOutAt(const SocketPins& pins, EventTime& time) override {
        settleBusy(time);
        if (!m_bus.reading() || inReset(pins)) return -1;
        if (m_busy != Busy::None) return statusByte(time);
        const std::uint32_t address = addressOn(pins, m_addressBits);
        if (m_part.highVoltageId && pins.at(kPinA9) >= kVidMin) return identifier(address);
        if (m_autoselect) return identifier(address);
        std::uint8_t value = m_array[address];
        if (!m_faults.noDataPolling.empty() && m_faults.noDataPolling.count(address)) value ^= 0x80;
        return value;
    }

    std::vector<std::uint8_t> saveState() const override {
        std::vector<std::uint8_t> state = m_array;
        state.push_back(m_bootLocked ? 1 : 0);
        return state;
    }

    bool restoreState(const std::vector<std::uint8_t>& state) override {
        if (state.size() != m_array.size() + 1) return false;
        std::copy(state.begin(), state.end() - 1, m_array.begin());
        m_bootLocked = state.back() != 0;
        return true;
    }

private:
    bool inReset(const SocketPins& pins) const { return m_part.resetPin && pins.low(m_part.resetPin); }

    void powerLost() {
        if (m_busy != Busy::None && !m_busyForever) m_warning.warn(m_part.part, "power removed while busy");
        m_busy = Busy::None;
        m_busyForever = false;
        m_sequence = Sequence::Idle;
        m_autoselect = false;
        m_warning.operationOver();
    }

    int pin1() const { return m_part.package.pins == 32 ? 1 : 3; }

    bool levelsOutOfRange(const SocketPins& pins) const {
        return pins.at(pin1()) > 70 || pins.at(kPinA9) > kVidMax || (!m_part.highVoltageId && pins.at(kPinA9) >= kVidMin);
    }

    void checkLevels(const SocketPins& pins) {
        // Pin 1 is A18 or NC on the 32-pin parts, the write enable of the 28-pin part.
        if (pins.at(pin1()) > 70) m_warning.warn(m_part.part, "programming voltage on a 5 V-only pin");
        if (pins.at(kPinA9) > kVidMax) m_warning.warn(m_part.part, "A9 above the identifier voltage range");
        else if (!m_part.highVoltageId && pins.at(kPinA9) >= kVidMin)
            m_warning.warn(m_part.part, "high voltage on A9 of a part without hardware identification");
    }

    bool commandAddress(std::uint32_t address, std::uint16_t expected) const {
        return (address & m_part.commandMask) == (expected & m_part.commandMask);
    }

    void writeCycle(std::uint32_t address, std::uint8_t data, EventTime& time) {
        if (m_busy != Busy::None) {
            // The AMD parts take a reset once the erase has exceeded its time limit.
            if (m_busyForever && m_part.vendor == Vendor::Amd && data == 0xF0 && time.ns() >= m_dq5AtNs) {
                m_busy = Busy::None;
                m_busyForever = false;
            }
            return;
        }
        if (data == 0xF0 && m_sequence != Sequence::ProgramArmed) {
            m_sequence = Sequence::Idle;
            m_autoselect = false;
            return;
        }
        const Sequence before = m_sequence;
        m_sequence = Sequence::Idle;
        switch (before) {
        case Sequence::Idle:
            if (data == 0xAA && commandAddress(address, 0x5555)) m_sequence = Sequence::Unlock1;
            break;
        case Sequence::Unlock1:
            if (data == 0x55 && commandAddress(address, 0x2AAA)) m_sequence = Sequence::Unlock2;
            break;
        case Sequence::Unlock2:
            if (!commandAddress(address, 0x5555)) break;
            if (data == 0xA0) m_sequence = Sequence::ProgramArmed;
            if (data == 0x80) m_sequence = Sequence::Erase1;
            if (data == 0x90) m_autoselect = true;
            break;
        case Sequence::ProgramArmed: program(address, data, time.ns()); break;
        case Sequence::Erase1:
            if (data == 0xAA && commandAddress(address, 0x5555)) m_sequence = Sequence::Erase2;
            break;
        case Sequence::Erase2:
            if (data == 0x55 && commandAddress(address, 0x2AAA)) m_sequence = Sequence::Erase3;
            break;
        case Sequence::Erase3:
            if (!commandAddress(address, 0x5555)) break;
            if (data == 0x10) chipErase(time.ns());
            if (data == 0x40 && m_part.bootBlockBytes) lockBootBlock(time.ns());
            break;
        }
    }

    bool inBootBlock(std::uint32_t address) const { return m_bootLocked && address < m_part.bootBlockBytes; }

    void program(std::uint32_t address, std::uint8_t data, std::uint64_t nowNs) {
        m_autoselect = false;
        if (inBootBlock(address)) return; // locked: the command is ignored
        const auto needed = m_faults.pulsesNeeded.find(address);
        if (needed == m_faults.pulsesNeeded.end() || ++m_pulses[address] >= needed->second) {
            const auto stuck = m_faults.stuckHigh.find(address);
            const std::uint8_t keep = stuck == m_faults.stuckHigh.end() ? 0 : stuck->second;
            m_array[address] &= std::uint8_t(data | keep);
        }
        startBusy(Busy::Program, nowNs, m_part.programUs * kNsPerUs);
        m_pollBit7 = std::uint8_t(~data & 0x80);
    }

    void chipErase(std::uint64_t nowNs) {
        m_autoselect = false;
        const std::uint64_t eraseNs = std::uint64_t(m_part.chipEraseMs) * kNsPerMs;
        startBusy(Busy::Erase, nowNs, eraseNs);
        if (m_faults.neverErases) {
            m_busyForever = true;
            m_dq5AtNs = nowNs + eraseNs;
            return;
        }
        const unsigned passes = std::max(1u, m_faults.erasePasses);
        m_erasePasses = std::min(m_erasePasses + 1, passes);
        const std::uint32_t end = std::uint32_t(std::uint64_t(m_part.size) * m_erasePasses / passes);
        for (std::uint32_t address = 0; address < end; ++address)
            if (!inBootBlock(address)) m_array[address] = 0xFF;
        if (m_erasePasses == passes) m_erasePasses = 0;
    }

    void lockBootBlock(std::uint64_t nowNs) {
        m_bootLocked = true;
        startBusy(Busy::Program, nowNs, m_part.programUs * kNsPerUs);
        m_pollBit7 = 0;
    }

    void startBusy(Busy kind, std::uint64_t nowNs, std::uint64_t durationNs) {
        m_busy = kind;
        m_busyUntilNs = nowNs + durationNs;
        m_toggle = 0;
    }

    void settleBusy(EventTime& time) {
        if (m_busy != Busy::None && !m_busyForever) finishBusy(time.ns());
    }

    void finishBusy(std::uint64_t nowNs) {
        if (m_busy == Busy::None || m_busyForever || nowNs < m_busyUntilNs) return;
        m_busy = Busy::None;
        m_warning.operationOver();
    }

    int statusByte(EventTime& time) const {
        std::uint8_t status = m_toggle;
        if (m_busy == Busy::Program) status |= m_pollBit7;
        if (m_part.vendor == Vendor::Amd && m_busy == Busy::Erase) {
            status |= 0x08;                                         // DQ3: the erase has begun
            if (m_busyForever && time.ns() >= m_dq5AtNs) status |= 0x20; // DQ5: time limit exceeded
        }
        return status;
    }

    int identifier(std::uint32_t address) const {
        const bool nextBank = (address & 0x100) != 0;
        switch (address & 0xFF) {
        case 0: return codeIn(m_part.manufacturer, nextBank);
        case 1: return codeIn(m_part.device, nextBank);
        case 2: return m_bootLocked ? 0x01 : 0x00; // lockout (Atmel) / sector protection (AMD)
        default: return 0x00;
        }
    }

    // A code past the first JEDEC bank reads 7Fh, and itself 100h higher.
    static int codeIn(std::uint16_t code, bool nextBank) {
        if (code <= 0xFF) return code;
        return nextBank ? code & 0xFF : code >> 8;
    }

    const JedecPart& m_part;
    ChipFaults m_faults;
    unsigned m_addressBits;
    std::vector<std::uint8_t> m_array;
    bool m_bootLocked = false;

    FlashBus m_bus;
    std::uint32_t m_latchedAddress = 0;
    Sequence m_sequence = Sequence::Idle;
    bool m_autoselect = false;
    Busy m_busy = Busy::None;
    bool m_busyForever = false;
    std::uint64_t m_busyUntilNs = 0;
    std::uint64_t m_dq5AtNs = 0;
    std::uint8_t m_pollBit7 = 0;
    std::uint8_t m_toggle = 0;
    unsigned m_erasePasses = 0;
    std::map<std::uint32_t, unsigned> m_pulses;
    DatasheetWarning m_warning;
    PinMask m_watched;
};

const bool registered = [] {
    for (const JedecPart& part : kParts)
        registerChipModel({.part = part.part,
                           .description = part.description,
                           .make =
                               [&part](const ChipFaults& faults) {
                                   return std::unique_ptr<ChipModel>(new JedecFlashModel(part, faults));
                               },
                           .facts = {.module = part.listed ? "JEDECFLASH" : "",
                                     .size = part.size,
                                     // Read ID shows the device code in bits 16-23, the manufacturer in
                                     // 0-7, each past its continuation code.
                                     .identifier = std::uint32_t(part.device & 0xFF) << 16 |
                                                   (part.manufacturer & 0xFFu),
                                     .identifierConfirmed = part.listed,
                                     .vppMin = 0, // no programming voltage
                                     .vppMax = 0}});
    return true;
}();

} // namespace
} // namespace quorvel::sim
