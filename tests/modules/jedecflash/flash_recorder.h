// A recording stand-in at the port for the flash module tests: the real
// staged module (dlopen) on a ControlBlock whose services log every call in
// order ("0955", "wait 1", "volt 50,0,120", "prog 0,1", "msg 10 ..."), and
// whose reads (0x0E00) are answered by a script.
#pragma once

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "quorvel/module_abi.h"

namespace quorvel::testing {

class FlashRecorder {
public:
    // The address on the latches (flash wiring: A16 in latch 0xB bit 0, A17
    // in bit 1, A18 in bit 3; the row's control bits masked off by the chip
    // size) and how many reads of it came before.
    using ReadAnswer = std::function<std::uint8_t(std::uint32_t address, unsigned earlierReads)>;

    explicit FlashRecorder(const char* module) {
        const std::string path = stageDir() + "/modules/" + module + ".so";
        m_lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_lib) ADD_FAILURE() << dlerror();
        m_dmain = m_lib ? reinterpret_cast<QvDmainFn>(dlsym(m_lib, QV_MODULE_ENTRY)) : nullptr;
        s_current = this;
        cb.bdport = [](int w) { return s_current->bdport(w); };
        cb.delay = [](std::uint32_t us) { s_current->log("wait " + std::to_string(us)); };
        cb.getbyte = [](std::uint32_t a) { return a < s_current->image.size() ? int(s_current->image[a]) : 0; };
        cb.putbyte = [](std::uint32_t a, int v) {
            if (a < s_current->image.size()) s_current->image[a] = std::uint8_t(v);
            return 0;
        };
        cb.bufptr = [](std::uint32_t, std::uint32_t) -> std::uint8_t* { return nullptr; };
        cb.spare = [](int) { return 0; };
        cb.setmark = [](std::uint32_t a, int f) {
            if (f) s_current->marks.push_back(a);
        };
        cb.progress = [](std::uint32_t pos, int kind) { return s_current->progress(pos, kind); };
        cb.voltage = [](int vcc, int vpp, int vid) {
            s_current->log("volt " + std::to_string(vcc) + "," + std::to_string(vpp) + "," + std::to_string(vid));
            return 0;
        };
        cb.message = &FlashRecorder::message;
        cb.cmd = QV_CMD_LOAD;
        if (m_dmain) m_dmain(&cb);
    }
    ~FlashRecorder() {
        if (m_lib) dlclose(m_lib);
        s_current = nullptr;
    }
    FlashRecorder(const FlashRecorder&) = delete;
    FlashRecorder& operator=(const FlashRecorder&) = delete;

    // Command 1 for a chip of that size; options back at their defaults.
    int select(std::uint32_t size, std::uint16_t vcc = 50, std::uint16_t vpp = 0, std::uint16_t vid = 120) {
        cb.size = size;
        cb.vcc = vcc;
        cb.vpp = vpp;
        cb.vid = vid;
        image.assign(size, 0xFF);
        for (OptionDescriptor* o = cb.options; o && o->kind; ++o) o->value = o->def;
        return run(QV_CMD_SELECT);
    }
    int run(std::uint16_t code) {
        cb.cmd = code;
        events.clear();
        messages.clear();
        m_readCounts.clear();
        m_steps = 0;
        return m_dmain ? m_dmain(&cb) : -1;
    }
    void setOption(const char* name, std::int32_t value) {
        for (OptionDescriptor* o = cb.options; o && o->kind; ++o)
            if (std::string(o->name) == name) {
                o->value = value;
                return;
            }
        ADD_FAILURE() << "no option " << name;
    }
    std::size_t countOf(const std::string& e) const {
        std::size_t n = 0;
        for (const std::string& x : events) n += x == e;
        return n;
    }
    // The events from index `from`, `count` of them.
    std::vector<std::string> at(std::size_t from, std::size_t count) const {
        std::vector<std::string> out;
        for (std::size_t i = from; i < events.size() && out.size() < count; ++i) out.push_back(events[i]);
        return out;
    }
    // Only the port words.
    std::vector<std::string> words() const {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.size() == 4) out.push_back(e);
        return out;
    }

    static std::string stageDir() {
        const char* stage = std::getenv("QUORVEL_STAGE_DIR");
#ifdef QUORVEL_STAGE_DIR_BUILT
        if (!stage) stage = QUORVEL_STAGE_DIR_BUILT;
#endif
        return stage ? stage : ".";
    }

    ControlBlock cb{};
    std::vector<std::string> events;
    std::vector<std::uint8_t> image;
    std::vector<std::uint32_t> marks;
    std::vector<std::string> messages;
    ReadAnswer readAnswer = [](std::uint32_t, unsigned) -> std::uint8_t { return 0xFF; };
    unsigned cancelAtStep = 0; // 1-based step that reports a cancel (and every later one); 0 never
    bool recording = true;     // false: nothing is logged (long walks), latches still followed

private:
    void log(std::string e) {
        if (recording) events.push_back(std::move(e));
    }

    int bdport(int w) {
        if (recording) {
            char text[8];
            std::snprintf(text, sizeof text, "%04X", unsigned(w) & 0xFFFF);
            log(text);
        }
        const int latch = (w >> 8) & 0x0F, data = w & 0xFF;
        switch (latch) {
        case 0x9: m_low = data; break;
        case 0x1: m_high = data; break;
        case 0xB: m_top = (data & 0x03) | ((data & 0x08) << 1); break;
        case 0xE: {
            std::uint32_t address = std::uint32_t(m_low) | (std::uint32_t(m_high) << 8) | (std::uint32_t(m_top) << 16);
            if (cb.size) address &= cb.size - 1;
            return readAnswer(address, m_readCounts[address]++);
        }
        default: break;
        }
        return 0;
    }
    int progress(std::uint32_t pos, int kind) {
        log("prog " + std::to_string(pos) + "," + std::to_string(kind));
        if (kind == QV_PROGRESS_STEP) return cancelAtStep && ++m_steps >= cancelAtStep;
        return 0;
    }
    static int message(unsigned flags, const char* fmt, ...) {
        char buf[256];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        va_end(ap);
        char head[16];
        std::snprintf(head, sizeof head, "msg %X ", flags);
        s_current->messages.push_back(buf);
        s_current->log(head + std::string(buf));
        return 1;
    }

    static inline FlashRecorder* s_current = nullptr;
    void* m_lib = nullptr;
    QvDmainFn m_dmain = nullptr;
    int m_low = 0, m_high = 0, m_top = 0;
    unsigned m_steps = 0;
    std::map<std::uint32_t, unsigned> m_readCounts;
};

using Words = std::vector<std::string>;

// One expected port word: the latch (0x100 ... 0xE00) with its data byte.
inline std::string w(int latch, int data) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", unsigned(latch | (data & 0xFF)));
    return text;
}
// The bits of latch 0xB an address sets: A16, A17 in bits 0-1, A18 in bit 3.
inline int top(std::uint32_t a) { return int(((a >> 16) & 3) | (((a >> 18) & 1) << 3)); }

// Concatenation of word lists, for writing expected sequences in pieces.
inline Words operator+(Words a, const Words& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace quorvel::testing
