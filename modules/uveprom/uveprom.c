/* uveprom: 27C-series UV-erasable EPROMs from 2 KB to 1 MB. */
#include "quorvel/modules/eprom_family.h"

static const EpromRow kRows[] = {
    {.size = 2048, .pins = 24,
     .rd1 = 0x08, .rdB = 0x80, .pwrF = 0x28, .pg1 = 0x08, .pl1 = 0x08, .pgB = 0x20, .plB = 0x30, .vppmax = 300},
    {.size = 4096, .pins = 24,
     .rd1 = 0x00, .rdB = 0x80, .pwrF = 0x24, .pg1 = 0x00, .pl1 = 0x00, .pgB = 0x20, .plB = 0x30, .vppmax = 300},
    {.size = 8192, .pins = 28,
     .rd1 = 0xE0, .rdB = 0x84, .pwrF = 0x42, .pg1 = 0xC0, .pl1 = 0x80, .pgB = 0x20, .plB = 0x20, .vppmax = 300},
    {.size = 16384, .pins = 28,
     .rd1 = 0xC0, .rdB = 0x84, .pwrF = 0x42, .pg1 = 0xC0, .pl1 = 0x80, .pgB = 0x20, .plB = 0x20, .vppmax = 300},
    {.size = 32768, .pins = 28,
     .rd1 = 0x80, .rdB = 0x80, .pwrF = 0x42, .pg1 = 0x80, .pl1 = 0x80, .pgB = 0x30, .plB = 0x20, .vppmax = 200},
    {.size = 65536, .pins = 28,
     .rd1 = 0x00, .rdB = 0x80, .pwrF = 0x44, .pg1 = 0x00, .pl1 = 0x00, .pgB = 0x30, .plB = 0x20, .vppmax = 180},
    {.size = 131072, .pins = 32,
     .rd1 = 0x00, .rdB = 0x86, .pwrF = 0x81, .pg1 = 0x00, .pl1 = 0x00, .pgB = 0x26, .plB = 0x22, .vppmax = 140},
    {.size = 262144, .pins = 32,
     .rd1 = 0x00, .rdB = 0x84, .pwrF = 0x81, .pg1 = 0x00, .pl1 = 0x00, .pgB = 0x24, .plB = 0x20, .vppmax = 140},
    {.size = 524288, .pins = 32,
     .rd1 = 0x00, .rdB = 0x80, .pwrF = 0x81, .pg1 = 0x00, .pl1 = 0x00, .pgB = 0x30, .plB = 0x20, .vppmax = 140},
    {.size = 1048576, .pins = 32,
     .rd1 = 0x00, .rdB = 0x80, .pwrF = 0x84, .pg1 = 0x00, .pl1 = 0x00, .pgB = 0x30, .plB = 0x20, .vppmax = 140},
};

static OptionDescriptor kOptions[] = {
    {.kind = 'd', .name = "WrAlg", .def = 0},
    {.kind = 'D', .name = "Vccp", .def = 50, .max = 70},
    {.kind = 'D', .name = "Vccv", .def = 50, .max = 70},
    {.kind = 'D', .name = "Tpw", .def = 100},
    {.kind = 'D', .name = "Nnum", .def = 25},
    {.kind = 'd', .name = "Nmul", .def = 0, .max = 1000},
    {.kind = 'd', .name = "Margin", .def = 0, .max = 1},
    {.kind = 0}, /* end of the table */
};

static EpromModule g_module = {
    .rows = kRows,
    .rowCount = sizeof kRows / sizeof kRows[0],
    .options = kOptions,
    .credit = QV_CREDIT("uveprom: 27C-series UV-EPROM module (Quorvel)"),
    .supportedMask = QV_SUPPORTS(QV_CMD_SELECT) | QV_SUPPORTS(QV_CMD_READ) |
                     QV_SUPPORTS(QV_CMD_COMPARE) | QV_SUPPORTS(QV_CMD_BLANK) |
                     QV_SUPPORTS(QV_CMD_WRITE) | QV_SUPPORTS(QV_CMD_READ_ID),
};

int dmain(ControlBlock *cb)
{
    EpromModule *m = &g_module;
    if (cb->cmd == QV_CMD_LOAD) return eprom_describe(m, cb);
    m->cb = cb;
    switch (cb->cmd) {
    case QV_CMD_SELECT: return eprom_select(m);
    case QV_CMD_READ: return eprom_read(m);
    case QV_CMD_COMPARE: return eprom_compare(m);
    case QV_CMD_BLANK: return eprom_blank_check(m);
    case QV_CMD_WRITE: return eprom_write(m);
    case QV_CMD_READ_ID: return eprom_read_id(m);
    default: return QV_NOT_IMPLEMENTED;
    }
}
