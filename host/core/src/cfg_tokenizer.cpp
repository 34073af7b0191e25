#include "quorvel/host/cfg_tokenizer.h"

#include <algorithm>

namespace quorvel::host {

namespace {

bool isCfgBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 32 || u >= 128;
}

bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

} // namespace

CfgTokenizer::CfgTokenizer(std::string_view text) : m_text(text.substr(0, text.find('\0'))) {}

bool CfgTokenizer::readCfgToken(CfgMode mode, std::string_view& token) {
    token = {};
    for (;;) {
        while (m_pos < m_text.size() && isCfgBlank(m_text[m_pos])) ++m_pos;
        if (m_pos >= m_text.size()) {
            m_eof = true;
            return false;
        }
        if (mode == CfgMode::Key && m_text[m_pos] == ';') {
            const std::size_t lineEnd = m_text.find('\n', m_pos);
            m_pos = lineEnd == std::string_view::npos ? m_text.size() : lineEnd;
            continue;
        }
        break;
    }
    m_tokenStart = m_pos;
    if (mode == CfgMode::Key && m_text[m_pos] == '=') {
        token = m_text.substr(m_pos++, 1);
        return true;
    }
    const char stop = mode == CfgMode::Key ? '=' : '\n';
    std::size_t end = m_text.find(stop, m_pos);
    if (end == std::string_view::npos) end = m_text.size();
    token = m_text.substr(m_pos, std::min(end - m_pos, kMaxCfgToken));
    m_pos = end;
    return true;
}

CfgNumber readCfgNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    unsigned base = 10;
    if (i < text.size() && text[i] == '0') {
        base = 8;
        if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
            digitValue(text[i + 2]) < 16) {
            base = 16;
            i += 2;
        }
    }
    const std::size_t firstDigit = i;
    std::uint64_t n = 0;
    bool overflow = false;
    for (; i < text.size() && unsigned(digitValue(text[i])) < base; ++i) {
        n = n * base + std::uint64_t(digitValue(text[i])); // below 2^37: no 64-bit wrap
        if (n > 0xFFFFFFFFull) overflow = true;
        n &= 0xFFFFFFFFull; // the 32-bit wrap strtol's callers saw
    }
    if (i == firstDigit) return {0, 0}; // no digits: strtol reads nothing
    const auto v = std::uint32_t(n);
    return {negative ? 0u - v : v, i, negative && (v != 0 || overflow), overflow};
}

std::uint32_t readCfgDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint32_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10u + std::uint32_t(text[i] - '0');
    return negative ? 0u - n : n;
}

} // namespace quorvel::host
