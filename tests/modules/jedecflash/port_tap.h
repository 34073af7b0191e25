// Listens at the ControlBlock's bdport for the board tests: records every
// port word the module issues, then passes it to the real driver.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "quorvel/module_abi.h"

namespace quorvel::testing {

class PortTap {
public:
    explicit PortTap(ControlBlock& cb) : m_cb(cb), m_real(cb.bdport) {
        s_current = this;
        cb.bdport = [](int word) {
            s_current->m_words.push_back(word & 0xFFFF);
            return s_current->m_real(word);
        };
    }
    ~PortTap() {
        m_cb.bdport = m_real;
        s_current = nullptr;
    }
    PortTap(const PortTap&) = delete;
    PortTap& operator=(const PortTap&) = delete;

    const std::vector<int>& words() const { return m_words; }
    std::size_t count(int word) const { return std::size_t(std::count(m_words.begin(), m_words.end(), word)); }
    std::size_t reads() const { return count(0x0E00); }
    void clear() { m_words.clear(); }

private:
    ControlBlock& m_cb;
    QvBdportFn m_real;
    std::vector<int> m_words;
    static inline PortTap* s_current = nullptr;
};

} // namespace quorvel::testing
