// A stand-in at the port for the chip module tests: a ControlBlock whose
// services record every call in order ("0955", "wait 1", "volt 50,0,120",
// "prog 0,1", "msg 10 ..."), for checking command words exactly, and whose
// reads (0x0E00) are answered by a script. The module itself is the real
// staged .so, loaded with dlopen. The EPROM tests use it as it is; the flash
// tests through FlashRecorder, with the flash board's rules.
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

// What differs between the boards the recorder stands in for.
struct RecorderRules {
    // Latch 0xB's data as the address bits from A16 up.
    std::uint32_t (*topBits)(int data) = [](int data) { return std::uint32_t(data & 0x0F); };
    // The address is cut to the chip size: false only for power-of-two sizes.
    bool maskAnySize = false;
    // A cancel at step N also cancels every later step.
    bool cancelHolds = false;
    // Each run starts with no messages.
    bool clearMessagesPerRun = false;
};

class PortRecorder {
public:
    // Answers a read (0x0E00): the address on the latches, and how many
    // reads of that address came before this one.
    using ReadAnswer = std::function<uint8_t(uint32_t address, unsigned earlierReads)>;

    explicit PortRecorder(const char* module, RecorderRules rules = {}) : m_rules(rules) {
        std::string path = stageDir() + "/modules/" + module + ".so";
        m_lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_lib) ADD_FAILURE() << dlerror();
        m_dmain = m_lib ? reinterpret_cast<QvDmainFn>(dlsym(m_lib, QV_MODULE_ENTRY)) : nullptr;
        s_current = this;
        cb.bdport = [](int w) { return s_current->bdport(w); };
        cb.delay = [](uint32_t us) { s_current->log("wait " + std::to_string(us)); };
        cb.getbyte = [](uint32_t a) { return a < s_current->image.size() ? int(s_current->image[a]) : 0; };
        cb.putbyte = [](uint32_t a, int v) {
            if (a < s_current->image.size()) s_current->image[a] = uint8_t(v);
            return 0;
        };
        cb.bufptr = [](uint32_t, uint32_t) -> uint8_t* { return nullptr; };
        cb.spare = [](int) { return 0; };
        cb.setmark = [](uint32_t a, int f) { if (f) s_current->marks.push_back(a); };
        cb.progress = [](uint32_t pos, int kind) { return s_current->progress(pos, kind); };
        cb.voltage = [](int vcc, int vpp, int vid) {
            s_current->log("volt " + std::to_string(vcc) + "," + std::to_string(vpp) + "," + std::to_string(vid));
            return 0;
        };
        cb.message = &PortRecorder::message;
        cb.cmd = QV_CMD_LOAD;
        if (m_dmain) m_dmain(&cb);
    }
    ~PortRecorder() {
        if (m_lib) dlclose(m_lib);
        s_current = nullptr;
    }
    PortRecorder(const PortRecorder&) = delete;
    PortRecorder& operator=(const PortRecorder&) = delete;

    // Command 1 for a chip of that size, options at their defaults (as a
    // chip list without algorithm groups would leave them, plus defaults).
    int select(uint32_t size, uint16_t vcc = 50, uint16_t vpp = 125, uint16_t vid = 120) {
        cb.size = size;
        cb.vcc = vcc;
        cb.vpp = vpp;
        cb.vid = vid;
        image.assign(size, 0xFF);
        for (OptionDescriptor* o = cb.options; o && o->kind; ++o) o->value = o->def;
        return run(QV_CMD_SELECT);
    }
    int run(uint16_t code) {
        cb.cmd = code;
        events.clear();
        m_readCounts.clear();
        m_steps = 0;
        if (m_rules.clearMessagesPerRun) messages.clear();
        return m_dmain ? m_dmain(&cb) : -1;
    }
    void setOption(const char* name, int32_t value) {
        for (OptionDescriptor* o = cb.options; o && o->kind; ++o)
            if (std::string(o->name) == name) {
                o->value = value;
                return;
            }
        ADD_FAILURE() << "no option " << name;
    }

    // The events from the first that equals `from` (searching from index
    // start) up to, not including, the next one that equals `to`.
    std::vector<std::string> slice(const std::string& from, const std::string& to, size_t start = 0) const {
        size_t i = start;
        while (i < events.size() && events[i] != from) ++i;
        std::vector<std::string> out;
        for (size_t j = i; j < events.size(); ++j) {
            if (j > i && events[j] == to) break;
            out.push_back(events[j]);
        }
        return out;
    }
    size_t countOf(const std::string& e) const {
        size_t n = 0;
        for (auto& x : events) n += x == e;
        return n;
    }
    // The events from index `from`, `count` of them.
    std::vector<std::string> at(size_t from, size_t count) const {
        std::vector<std::string> out;
        for (size_t i = from; i < events.size() && out.size() < count; ++i) out.push_back(events[i]);
        return out;
    }
    // Only the port words.
    std::vector<std::string> words() const {
        std::vector<std::string> out;
        for (const std::string& e : events)
            if (e.size() == 4) out.push_back(e);
        return out;
    }

    // The environment's stage folder, else the one this test was built for.
    static std::string stageDir() {
        const char* stage = std::getenv("QUORVEL_STAGE_DIR");
#ifdef QUORVEL_STAGE_DIR_BUILT
        if (!stage) stage = QUORVEL_STAGE_DIR_BUILT;
#endif
        return stage ? stage : ".";
    }

    static std::string word(int w) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%04X", unsigned(w) & 0xFFFF);
        return buf;
    }

    ControlBlock cb{};
    std::vector<std::string> events;
    std::vector<uint8_t> image;
    std::vector<uint32_t> marks;
    std::vector<std::string> messages;
    ReadAnswer readAnswer = [](uint32_t, unsigned) -> uint8_t { return 0xFF; };
    unsigned cancelAtStep = 0; // 1-based step that reports a cancel; 0 never
    bool recording = true;     // false: nothing is logged (long walks), latches still followed

private:
    void log(std::string e) {
        if (recording) events.push_back(std::move(e));
    }

    int bdport(int w) {
        if (recording) log(word(w));
        int latch = (w >> 8) & 0x0F, data = w & 0xFF;
        switch (latch) {
        case 0x9: m_low = data; break;
        case 0x1: m_high = data; break;
        case 0xB: m_top = int(m_rules.topBits(data)); break;
        case 0xE: {
            // The row's control bits share the address latches: keep the chip's own bits.
            uint32_t address = uint32_t(m_low) | (uint32_t(m_high) << 8) | (uint32_t(m_top) << 16);
            if (cb.size && (m_rules.maskAnySize || (cb.size & (cb.size - 1)) == 0)) address &= cb.size - 1;
            return readAnswer(address, m_readCounts[address]++);
        }
        default: break;
        }
        return 0;
    }
    int progress(uint32_t pos, int kind) {
        log("prog " + std::to_string(pos) + "," + std::to_string(kind));
        if (kind == QV_PROGRESS_STEP && cancelAtStep) {
            ++m_steps;
            return m_rules.cancelHolds ? m_steps >= cancelAtStep : m_steps == cancelAtStep;
        }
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

    static inline PortRecorder* s_current = nullptr;
    void* m_lib = nullptr;
    QvDmainFn m_dmain = nullptr;
    RecorderRules m_rules;
    int m_low = 0, m_high = 0, m_top = 0;
    unsigned m_steps = 0;
    std::map<uint32_t, unsigned> m_readCounts;
};

} // namespace quorvel::testing
