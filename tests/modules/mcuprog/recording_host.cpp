#include "recording_host.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <strings.h>

namespace quorvel::testing {
namespace {

RecordingHost* g_host = nullptr;

// A table in the layout of the drivers' Vpp table.
const std::uint16_t kVccTable[] = {4, 45, 50, 55, 60};
const std::uint16_t kVppTable[] = {3, 55, 125, 260};
const std::uint16_t kVidTable[] = {2, 120, 140};

std::string hex4(int word) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", word & 0xFFFF);
    return text;
}

} // namespace

struct RecordingServices {
    static int bdport(int word) {
        RecordingHost& h = *g_host;
        ++h.portWordCount;
        if (h.logPortWordsAndWaits) h.log.push_back(hex4(word));
        switch ((word >> 8) & 0x0F) {
        case 0x9: h.m_low = std::uint8_t(word); break;
        case 0x1: h.m_high = std::uint8_t(word); break;
        case 0x5: h.m_low = h.m_high = 0; break; // the board clears the address latches
        case 0xE: return h.readByte(std::uint32_t(h.m_low) | (std::uint32_t(h.m_high) << 8)) & 0xFF;
        default: break;
        }
        return 0;
    }
    static void delay(std::uint32_t us) {
        g_host->waitedUs += us;
        if (g_host->logPortWordsAndWaits) g_host->log.push_back("wait " + std::to_string(us));
    }
    static int getbyte(std::uint32_t a) { return a < g_host->image.size() ? g_host->image[a] : 0; }
    static int putbyte(std::uint32_t a, int v) {
        if (a < g_host->image.size()) g_host->image[a] = std::uint8_t(v);
        return 0;
    }
    static std::uint8_t* bufptr(std::uint32_t, std::uint32_t) { return nullptr; }
    static int spare(int) { return 0; }
    static void setmark(std::uint32_t a, int flag) {
        if (a < g_host->marks.size()) g_host->marks[a] = flag ? 1 : 0;
    }
    static int progress(std::uint32_t position, int kind) {
        g_host->log.push_back("progress " + std::to_string(position) + "," + std::to_string(kind));
        return g_host->progressAnswer(position, kind);
    }
    static int voltage(int vcc, int vpp, int vid) {
        ++g_host->voltageCalls;
        g_host->log.push_back("voltage " + std::to_string(vcc) + "," + std::to_string(vpp) + "," + std::to_string(vid));
        return 0;
    }
    static int message(unsigned flags, const char* format, ...) {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        char head[16];
        std::snprintf(head, sizeof head, "message %X ", flags);
        g_host->log.push_back(head + std::string(text));
        if (g_host->messageAnswers.empty()) return QV_IDOK;
        int answer = g_host->messageAnswers.front();
        g_host->messageAnswers.pop_front();
        return answer;
    }
};

std::string stageDir() {
    const char* dir = std::getenv("QUORVEL_STAGE_DIR");
#ifdef QUORVEL_STAGE_DIR_BUILT
    if (!dir) dir = QUORVEL_STAGE_DIR_BUILT; // the test environment does not always reach the test
#endif
    if (!dir) throw std::runtime_error("QUORVEL_STAGE_DIR is not set");
    return dir;
}

RecordingHost::RecordingHost(const std::string& moduleFile) {
    if (!m_library.open(stageDir() + "/modules/" + moduleFile)) throw std::runtime_error(m_library.error());
    m_dmain = reinterpret_cast<QvDmainFn>(m_library.symbol(QV_MODULE_ENTRY));
    if (!m_dmain) throw std::runtime_error("no dmain in " + moduleFile);
    g_host = this;
    m_cb.VccTable = kVccTable;
    m_cb.VppTable = kVppTable;
    m_cb.VidTable = kVidTable;
    m_cb.bdport = RecordingServices::bdport;
    m_cb.delay = RecordingServices::delay;
    m_cb.getbyte = RecordingServices::getbyte;
    m_cb.putbyte = RecordingServices::putbyte;
    m_cb.bufptr = RecordingServices::bufptr;
    m_cb.spare = RecordingServices::spare;
    m_cb.setmark = RecordingServices::setmark;
    m_cb.progress = RecordingServices::progress;
    m_cb.voltage = RecordingServices::voltage;
    m_cb.message = RecordingServices::message;
    m_cb.vcc = 50;
    m_cb.vpp = 120;
    m_cb.vid = 120;
}

RecordingHost::~RecordingHost() {
    if (g_host == this) g_host = nullptr;
}

int RecordingHost::call(int cmd) {
    m_cb.cmd = std::uint16_t(cmd);
    return m_dmain(&m_cb);
}

void RecordingHost::loadAndSelect(std::uint32_t size, std::uint8_t wralg) {
    std::memset(m_cb.supported, 0, sizeof m_cb.supported);
    m_cb.options = nullptr;
    call(QV_CMD_LOAD);
    m_cb.size = size;
    m_cb.wralg = wralg;
    image.assign(size, 0xFF);
    marks.assign(size, 0);
    call(QV_CMD_SELECT);
    log.clear();
}

OptionDescriptor* RecordingHost::option(const char* nameWithKind) {
    for (OptionDescriptor* entry = m_cb.options; entry && entry->kind; ++entry)
        if (std::tolower(entry->kind) == std::tolower(nameWithKind[0]) && strcasecmp(entry->name, nameWithKind + 1) == 0)
            return entry;
    return nullptr;
}

std::vector<std::string> RecordingHost::words() const {
    std::vector<std::string> only;
    for (const std::string& entry : log)
        if (entry.size() == 4 && entry.find(' ') == std::string::npos) only.push_back(entry);
    return only;
}

long findRun(const std::vector<std::string>& log, const std::vector<std::string>& run, std::size_t from) {
    if (run.empty() || log.size() < run.size()) return -1;
    for (std::size_t i = from; i + run.size() <= log.size(); ++i)
        if (std::equal(run.begin(), run.end(), log.begin() + long(i))) return long(i);
    return -1;
}

} // namespace quorvel::testing
