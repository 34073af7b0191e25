// One module's fault soak: sessions of random operations on one chip with
// one set of faults, each checked against the chip's real array afterwards.
// Every check that fails is a gtest failure that names the session, the
// chip, its faults and the operation.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "module_rig.h"

namespace quorvel::soak {

struct SoakChip {
    std::string name;
    std::uint32_t size = 0;
};

class Soak {
public:
    Soak(testing::ModuleRig& rig, std::uint64_t seed, bool verifiesErase);

    // The chips of the module's list that the board has a model of (small
    // ones, so that thousands of operations stay quick); for the board test
    // module its test entries.
    const std::vector<SoakChip>& chips() const { return m_chips; }

    // One chip (or an empty socket) with random faults and contents, then
    // one to six random operations on it.
    void session();

    unsigned operations() const { return m_operations; }
    unsigned sessions() const { return m_sessions; }
    unsigned failures() const { return m_failures; }          // checks that failed
    unsigned reportedFailures() const { return m_reported; }  // operations that reported a failure
    unsigned cancelled() const { return m_cancelled; }
    // Erases that returned 0 without a message on a chip left not blank, in a
    // module whose erase does not verify (its result follows the chip's status).
    unsigned unverifiedErases() const { return m_unverifiedErases; }

private:
    struct Faults;
    void setUpChip(const SoakChip& chip);
    void operation(int code);
    void write(bool cancelled, int result);
    void read(bool cancelled, int result);
    void compare(bool cancelled, int result);
    void blankCheck(bool cancelled, int result);
    void erase(bool cancelled, int result);
    void readId(int result);

    std::vector<std::uint8_t> chipArray();
    void setChipArray(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> randomImage(std::uint32_t size);
    bool hostSaid(const std::string& text) const;
    std::string context() const;
    void fail(const std::string& what);
    unsigned below(unsigned n) { return unsigned(m_random() % n); }

    testing::ModuleRig& m_rig;
    std::mt19937_64 m_random;
    bool m_verifiesErase;
    bool m_boardTests = false; // the test module: Test is its only command
    std::vector<SoakChip> m_chips;
    std::vector<int> m_commands; // the chip commands the module offers

    // The session and operation under way, for the failure messages.
    const SoakChip* m_chip = nullptr;
    bool m_emptySocket = false;
    bool m_neverErases = false;
    std::string m_faultText;
    std::string m_operationText;
    std::vector<std::string> m_texts; // message boxes of the last operation

    unsigned m_operations = 0;
    unsigned m_sessions = 0;
    unsigned m_failures = 0;
    unsigned m_reported = 0;
    unsigned m_cancelled = 0;
    unsigned m_unverifiedErases = 0;
};

} // namespace quorvel::soak
