#include "soak.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "quorvel/sim/board.h"

namespace quorvel::soak {

namespace {

constexpr std::uint32_t kLargestChip = 32768;

std::string format(const char* fmt, auto... args) {
    char text[256];
    std::snprintf(text, sizeof text, fmt, args...);
    return text;
}

// First index where the two differ, or -1.
long firstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia == a.end() && ib == b.end()) return -1;
    return long(ia - a.begin());
}

long firstNotBlank(const std::vector<std::uint8_t>& bytes) {
    const auto it = std::find_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0xFF; });
    return it == bytes.end() ? -1 : long(it - bytes.begin());
}

const char* commandName(int code) {
    switch (code) {
    case QV_CMD_READ: return "read";
    case QV_CMD_COMPARE: return "compare";
    case QV_CMD_BLANK: return "blank check";
    case QV_CMD_WRITE: return "write";
    case QV_CMD_ERASE: return "erase";
    case QV_CMD_READ_ID: return "read ID";
    case QV_CMD_TEST: return "test";
    default: return "?";
    }
}

} // namespace

Soak::Soak(testing::ModuleRig& rig, std::uint64_t seed, bool verifiesErase)
    : m_rig(rig), m_random(seed), m_verifiesErase(verifiesErase) {
    m_boardTests = rig.cb().supported[QV_CMD_TEST] != 0;
    for (const host::ChipEntry& entry : rig.host().chips().chips()) {
        if (m_boardTests || (entry.size <= kLargestChip && sim::makeChipModel(entry.name)))
            m_chips.push_back({entry.name, entry.size});
    }
}

void Soak::session() {
    ++m_sessions;
    m_chip = &m_chips[below(unsigned(m_chips.size()))];
    m_faultText.clear();
    m_emptySocket = false;
    m_neverErases = false;
    if (!m_boardTests) setUpChip(*m_chip);
    if (!m_rig.selectChip(m_chip->name)) {
        fail("the chip list entry cannot be selected");
        return;
    }
    m_commands.clear();
    for (int code : {QV_CMD_READ, QV_CMD_COMPARE, QV_CMD_BLANK, QV_CMD_WRITE, QV_CMD_ERASE, QV_CMD_READ_ID,
                     QV_CMD_TEST})
        if (host::commandEnabled(m_rig.host(), code)) m_commands.push_back(code);
    if (m_commands.empty()) {
        fail("the module offers no command");
        return;
    }
    const unsigned count = 1 + below(6);
    for (unsigned i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i) {
        // Writes and checks of what was written are the heart of it.
        const int code = below(3) == 0 && host::commandEnabled(m_rig.host(), QV_CMD_WRITE)
                             ? QV_CMD_WRITE
                             : m_commands[below(unsigned(m_commands.size()))];
        operation(code);
    }
}

void Soak::setUpChip(const SoakChip& chip) {
    sim::ChipFaults faults;
    std::ostringstream text;
    text << std::hex;
    const auto address = [&] { return std::uint32_t(m_random() % chip.size); };
    switch (below(6)) {
    case 0:
        text << "none";
        break;
    case 1:
        for (unsigned n = 1 + below(3); n > 0; --n) {
            const std::uint32_t a = address();
            faults.stuckHigh[a] = std::uint8_t(1u << below(8)) | std::uint8_t(below(2) ? m_random() : 0);
            text << "stuck " << a << ":" << unsigned(faults.stuckHigh[a]) << " ";
        }
        break;
    case 2:
        for (unsigned n = 1 + below(3); n > 0; --n) {
            const std::uint32_t a = address();
            faults.pulsesNeeded[a] = 2 + below(40);
            text << "weak " << a << ":" << std::dec << faults.pulsesNeeded[a] << std::hex << " ";
        }
        break;
    case 3:
        faults.neverErases = m_neverErases = true;
        text << "never erases";
        break;
    case 4:
        faults.erasePasses = 2 + below(4);
        text << "erase passes " << faults.erasePasses;
        break;
    case 5:
        m_emptySocket = true;
        text << "empty socket";
        break;
    }
    m_faultText = text.str();
    if (m_emptySocket) {
        m_rig.board().removeChip();
        return;
    }
    if (!m_rig.board().insertPart(chip.name, faults)) {
        fail("the board does not know the part");
        return;
    }
    // Contents: blank as made, random, or blank with a few programmed bytes.
    switch (below(3)) {
    case 0:
        break;
    case 1:
        setChipArray(randomImage(chip.size));
        break;
    case 2: {
        std::vector<std::uint8_t> bytes(chip.size, 0xFF);
        for (unsigned n = below(8); n > 0; --n) bytes[m_random() % chip.size] = std::uint8_t(m_random());
        setChipArray(bytes);
        break;
    }
    }
}

void Soak::operation(int code) {
    ++m_operations;
    ControlBlock& cb = m_rig.cb();
    cb.forcewr = std::uint8_t(below(2));
    cb.checkwr = std::uint8_t(below(4) != 0);
    cb.testins = std::uint8_t(below(2));
    const unsigned cancelAt = below(8) == 0 ? 1 + below(70) : 0;
    m_rig.progress().clear();
    m_rig.progress().cancelAtStep(cancelAt);
    m_rig.boxes().clear();
    m_operationText = format("%s (forcewr %d, checkwr %d, testins %d, cancel at step %u)", commandName(code),
                             cb.forcewr, cb.checkwr, cb.testins, cancelAt);

    const std::uint32_t size = m_chip->size;
    if (code == QV_CMD_WRITE) {
        m_rig.image().setData(randomImage(size));
    } else if (code == QV_CMD_COMPARE) {
        std::vector<std::uint8_t> image = m_emptySocket ? randomImage(size) : chipArray();
        for (unsigned n = below(5); n > 0; --n) image[m_random() % size] ^= std::uint8_t(1 + below(255));
        m_rig.image().setData(image);
    } else if (code == QV_CMD_TEST) {
        for (unsigned n = below(12); n > 0; --n) m_rig.answer(QV_IDOK);
        m_rig.answer(QV_IDCANCEL);
    }

    int result = m_rig.runDeviceCommand(code);
    m_texts = m_rig.messages();
    const bool cancelled = cancelAt != 0 && m_rig.progress().steps() >= cancelAt;
    if (cancelled) ++m_cancelled;

    if (m_rig.board().suppliesOn() || m_rig.board().highVoltageOn()) fail("the board was left powered");
    if (m_rig.progress().isOpen()) fail("the progress window was left open");
    if (result == host::kCommandRefused || result == host::kCommandDeclined) fail("the host refused the command");
    if (result == host::kCommandWrongChip) fail("the part its row names was taken for another chip");
    if (result == host::kCommandCancelled) {
        if (!cancelled) fail("a command that no step cancelled was told as cancelled");
        result = 0;
    } else if (cancelled && result == 0) {
        fail("a cancelled command was told as done");
    }
    if (result == QV_NOT_INSERTED) {
        ++m_reported;
        if (!m_emptySocket) fail("a chip in the socket was told as missing");
        if (m_texts.size() != 1) fail("an empty socket was not told exactly once");
        return;
    }

    switch (code) {
    case QV_CMD_WRITE: write(cancelled, result); break;
    case QV_CMD_READ: read(cancelled, result); break;
    case QV_CMD_COMPARE: compare(cancelled, result); break;
    case QV_CMD_BLANK: blankCheck(cancelled, result); break;
    case QV_CMD_ERASE: erase(cancelled, result); break;
    case QV_CMD_READ_ID: readId(result); break;
    default: break;
    }
}

void Soak::write(bool cancelled, int result) {
    const ControlBlock& cb = m_rig.cb();
    if (result != 0) {
        ++m_reported;
        if (result != 0x105) return fail(format("write gave result %X", result));
        if (!hostSaid(format("Error Write %X\r\nAddress:%08X byte:%2X", result, cb.adr, cb.value)))
            fail("a failed write was not reported");
        if (cb.adr >= m_chip->size) fail(format("a failed write names address %X past the chip", cb.adr));
    } else if (!m_texts.empty()) {
        ++m_reported; // the module's own message (no chip in the socket)
    }
    if (cancelled || !cb.checkwr) return;
    if (m_emptySocket) {
        // An image of nothing but FF reads back from the pulled-up lines as written.
        const std::vector<std::uint8_t>& image = m_rig.image().bytes();
        const bool blankImage = std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == 0xFF; });
        if (result == 0 && m_texts.empty() && !blankImage) fail("a write into an empty socket was reported as done");
        return;
    }
    const std::vector<std::uint8_t> chip = chipArray();
    const long first = firstDifference(chip, m_rig.image().bytes());
    if (result == 0) {
        if (first >= 0)
            fail(format("a write with verification reported success, but the chip holds %02X at %X where the image "
                        "has %02X",
                        chip[first], unsigned(first), m_rig.image().bytes()[first]));
    } else if (long(cb.adr) != first || (first >= 0 && cb.value != chip[first])) {
        fail(format("a failed write names %X byte %02X, the first differing byte is at %lX (chip %02X)", cb.adr,
                    cb.value, first, first >= 0 ? chip[first] : 0));
    }
}

void Soak::read(bool cancelled, int result) {
    if (result != 0) fail(format("read gave result %X", result));
    if (cancelled || m_emptySocket) return;
    const long first = firstDifference(chipArray(), m_rig.image().bytes());
    if (first >= 0) fail(format("read gave an image that differs from the chip at %lX", first));
}

void Soak::compare(bool cancelled, int result) {
    const ControlBlock& cb = m_rig.cb();
    if (result != 0) fail(format("compare gave result %X", result));
    if (cb.value != 0) {
        ++m_reported;
        if (!hostSaid(format("%i Errors", int(cb.value)))) fail("differences were not reported");
    }
    if (cancelled || m_emptySocket) return;
    const std::vector<std::uint8_t> chip = chipArray();
    const std::vector<std::uint8_t>& image = m_rig.image().bytes();
    std::uint32_t differing = 0;
    for (std::uint32_t a = 0; a < m_chip->size; ++a) {
        const bool differs = chip[a] != image[a];
        differing += differs;
        if (differs != m_rig.image().marked(a))
            return fail(format("compare marks do not match the chip at %X", a));
    }
    if (cb.value != differing) fail(format("compare counted %u differences, there are %u", cb.value, differing));
}

void Soak::blankCheck(bool cancelled, int result) {
    const ControlBlock& cb = m_rig.cb();
    if (result == 1) {
        ++m_reported;
        if (!hostSaid(format("Chip not blanked at %06X", cb.adr))) fail("a chip that is not blank was not reported");
    } else if (result != 0) {
        return fail(format("blank check gave result %X", result));
    }
    if (cancelled || m_emptySocket) return;
    const long first = firstNotBlank(chipArray());
    if (result == 0 && first >= 0) fail(format("blank check passed a chip with a byte at %lX", first));
    if (result == 1 && long(cb.adr) != first)
        fail(format("blank check names %X, the first byte that is not blank is at %lX", cb.adr, first));
}

void Soak::erase(bool cancelled, int result) {
    if (result != 0) {
        ++m_reported;
        // With the address of the byte left unerased where the module names one.
        const ControlBlock& cb = m_rig.cb();
        const std::string said = result == QV_ERASE_FAILED && cb.adr < cb.size ? format("Erase error: %X\r\nNot erased at %06X", result, cb.adr)
                                                  : format("Erase error: %X", result);
        if (!hostSaid(said)) fail("a failed erase was not reported");
    } else if (!m_texts.empty()) {
        ++m_reported; // the module's own message
    }
    if (cancelled || m_emptySocket) return;
    const long first = firstNotBlank(chipArray());
    if (result == 0 && m_texts.empty() && first >= 0) {
        if (m_verifiesErase) fail(format("an erase reported success, but the byte at %lX is not blank", first));
        ++m_unverifiedErases;
        std::printf("an erase passed on a chip that is not blank at %lX: %s\n", first, context().c_str());
    }
    // A part that never erases may fail while it happens to be blank.
    if ((result != 0 || !m_texts.empty()) && first < 0 && !m_neverErases)
        fail("an erase that worked was reported as failed");
}

void Soak::readId(int) {
    if (!hostSaid(format("ID: %08X", m_rig.cb().value))) fail("the identifier was not shown");
}

std::vector<std::uint8_t> Soak::chipArray() {
    sim::ChipModel* chip = m_rig.board().chip();
    if (!chip) return {};
    // A model's state is its array, in some models followed by one byte of
    // lock state. A part smaller than its row (the AT89C55's 20 KB in a 32 KB
    // row) reads FF above its array.
    std::vector<std::uint8_t> bytes = chip->saveState();
    if (bytes.size() < m_chip->size) bytes.resize(bytes.size() & ~std::size_t(1));
    bytes.resize(m_chip->size, 0xFF);
    return bytes;
}

void Soak::setChipArray(const std::vector<std::uint8_t>& bytes) {
    sim::ChipModel* chip = m_rig.board().chip();
    std::vector<std::uint8_t> state = chip->saveState();
    std::copy_n(bytes.begin(), std::min(bytes.size(), state.size() & ~std::size_t(1)), state.begin());
    if (!chip->restoreState(state)) fail("the chip did not take its contents");
}

std::vector<std::uint8_t> Soak::randomImage(std::uint32_t size) {
    std::vector<std::uint8_t> bytes(size);
    switch (below(3)) {
    case 0: // anything
        for (auto& b : bytes) b = std::uint8_t(m_random());
        break;
    case 1: // the chip with a few bits cleared, as a patch would be
        bytes = m_emptySocket ? std::vector<std::uint8_t>(size, 0xFF) : chipArray();
        for (unsigned n = 1 + below(16); n > 0; --n) bytes[m_random() % size] &= std::uint8_t(m_random());
        break;
    case 2: // mostly blank
        std::fill(bytes.begin(), bytes.end(), 0xFF);
        for (unsigned n = 1 + below(64); n > 0; --n) bytes[m_random() % size] = std::uint8_t(m_random());
        break;
    }
    return bytes;
}

// A box that is the text, or starts with it and adds lines (what a failure means).
bool Soak::hostSaid(const std::string& text) const {
    return std::any_of(m_texts.begin(), m_texts.end(),
                       [&](const std::string& t) { return t == text || t.rfind(text + "\r\n", 0) == 0; });
}

std::string Soak::context() const {
    std::string boxes;
    for (const std::string& t : m_texts) boxes += " [" + t + "]";
    return format("session %u, operation %u: %s, faults: %s; %s; boxes:", m_sessions, m_operations,
                  m_chip ? m_chip->name.c_str() : "?", m_faultText.c_str(), m_operationText.c_str()) +
           boxes;
}

void Soak::fail(const std::string& what) {
    ++m_failures;
    ADD_FAILURE() << what << "\n  " << context();
}

} // namespace quorvel::soak
