#include "quorvel/image/undo_history.h"

#include <algorithm>
#include <utility>

namespace quorvel::image {

UndoHistory::UndoHistory(ImageModel& image, std::size_t byteBudget, std::size_t maxSteps)
    : m_image(image), m_budget(byteBudget), m_maxSteps(std::max<std::size_t>(maxSteps, 1))
{
    takeShadow();
    m_image.addObserver(this);
}

UndoHistory::~UndoHistory() { m_image.removeObserver(this); }

void UndoHistory::takeShadow()
{
    m_shadow = m_image.bytes();
    m_shadowMarks = m_image.markBitmap();
}

std::vector<bool> UndoHistory::shadowMarks(std::uint32_t first, std::uint32_t count) const
{
    std::vector<bool> marks(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t a = first + i;
        marks[i] = a / 8 < m_shadowMarks.size() && (m_shadowMarks[a / 8] >> (a & 7)) & 1;
    }
    return marks;
}

std::vector<bool> UndoHistory::modelMarks(std::uint32_t first, std::uint32_t count) const
{
    std::vector<bool> marks(count);
    for (std::uint32_t i = 0; i < count; ++i) marks[i] = m_image.marked(first + i);
    return marks;
}

void UndoHistory::beginStep() { ++m_depth; }

void UndoHistory::endStep()
{
    if (m_depth == 0) return;
    if (--m_depth == 0 && !m_open.empty()) push(std::exchange(m_open, {}));
}

void UndoHistory::record(Change change)
{
    if (change.beforeBytes == change.afterBytes && change.beforeMarks == change.afterMarks) return; // nothing changed
    if (m_depth > 0) {
        m_open.push_back(std::move(change));
        return;
    }
    const bool typed = change.beforeBytes.size() == 1 && change.beforeMarks == change.afterMarks;
    if (typed && m_lastWasTyped && m_redo.empty() && m_undo.back().back().first == change.first) {
        m_undo.back().back().afterBytes = change.afterBytes; // the second digit of the same byte
        return;
    }
    Step step;
    step.push_back(std::move(change));
    push(std::move(step));
    m_lastWasTyped = typed;
}

std::size_t UndoHistory::sizeOf(const Step& step)
{
    std::size_t n = 0;
    for (const Change& c : step) n += c.size() + sizeof(Change);
    return n;
}

void UndoHistory::push(Step step)
{
    m_lastWasTyped = false;
    for (const Step& s : m_redo) m_held -= sizeOf(s);
    m_redo.clear();
    m_held += sizeOf(step);
    m_undo.push_back(std::move(step));
    // The oldest steps go first; the newest stays even when it alone is over the budget.
    std::size_t drop = 0;
    while (m_undo.size() - drop > 1 && (m_held > m_budget || m_undo.size() - drop > m_maxSteps))
        m_held -= sizeOf(m_undo[drop++]);
    m_undo.erase(m_undo.begin(), m_undo.begin() + std::ptrdiff_t(drop));
}

void UndoHistory::imageReplaced()
{
    if (m_applying) return;
    // Another length is another chip: there is nothing to go back to.
    if (m_image.length() != m_shadow.size()) {
        clear();
        return;
    }
    rangeChanged(0, m_image.length());
}

void UndoHistory::byteChanged(std::uint32_t offset, std::uint8_t before, std::uint8_t after)
{
    if (offset >= m_shadow.size()) return;
    m_shadow[offset] = after;
    if (m_applying) return;
    Change c;
    c.first = offset;
    c.beforeBytes = {before};
    c.afterBytes = {after};
    c.beforeMarks = c.afterMarks = {m_image.marked(offset)};
    record(std::move(c));
}

void UndoHistory::markChanged(std::uint32_t offset, bool before, bool after)
{
    if (offset / 8 >= m_shadowMarks.size()) return;
    const std::uint8_t bit = std::uint8_t(1u << (offset & 7));
    m_shadowMarks[offset / 8] = after ? (m_shadowMarks[offset / 8] | bit) : (m_shadowMarks[offset / 8] & ~bit);
    if (m_applying) return;
    Change c;
    c.first = offset;
    c.beforeBytes = c.afterBytes = {m_image.byte(offset)};
    c.beforeMarks = {before};
    c.afterMarks = {after};
    record(std::move(c));
}

void UndoHistory::rangeChanged(std::uint32_t first, std::uint32_t count)
{
    if (first >= m_shadow.size()) return;
    count = std::min<std::uint32_t>(count, std::uint32_t(m_shadow.size()) - first);
    Change c;
    c.first = first;
    if (!m_applying) {
        c.beforeBytes.assign(m_shadow.begin() + first, m_shadow.begin() + first + count);
        c.beforeMarks = shadowMarks(first, count);
    }
    const std::uint8_t* now = m_image.data();
    std::copy(now + first, now + first + count, m_shadow.begin() + first);
    for (std::uint32_t i = first / 8; i <= (first + count - 1) / 8 && i < m_shadowMarks.size(); ++i)
        m_shadowMarks[i] = m_image.markBitmap()[i];
    if (m_applying) return;
    // Only the part that changed is kept: a fill of a mostly filled image is small.
    c.afterBytes.assign(now + first, now + first + count);
    c.afterMarks = modelMarks(first, count);
    std::uint32_t lo = 0, hi = count;
    while (lo < hi && c.beforeBytes[lo] == c.afterBytes[lo] && c.beforeMarks[lo] == c.afterMarks[lo]) ++lo;
    while (hi > lo && c.beforeBytes[hi - 1] == c.afterBytes[hi - 1] && c.beforeMarks[hi - 1] == c.afterMarks[hi - 1]) --hi;
    if (lo == hi) return;
    Change trimmed;
    trimmed.first = first + lo;
    trimmed.beforeBytes.assign(c.beforeBytes.begin() + lo, c.beforeBytes.begin() + hi);
    trimmed.afterBytes.assign(c.afterBytes.begin() + lo, c.afterBytes.begin() + hi);
    trimmed.beforeMarks.assign(c.beforeMarks.begin() + lo, c.beforeMarks.begin() + hi);
    trimmed.afterMarks.assign(c.afterMarks.begin() + lo, c.afterMarks.begin() + hi);
    record(std::move(trimmed));
}

void UndoHistory::apply(const Step& step, bool forward)
{
    m_applying = true;
    const auto each = [&](const Change& c) {
        const std::vector<std::uint8_t>& bytes = forward ? c.afterBytes : c.beforeBytes;
        const std::vector<bool>& marks = forward ? c.afterMarks : c.beforeMarks;
        m_image.write(c.first, bytes.data(), std::uint32_t(bytes.size()));
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (m_image.marked(c.first + std::uint32_t(i)) != marks[i]) m_image.setMark(c.first + std::uint32_t(i), marks[i]);
    };
    if (forward)
        std::for_each(step.begin(), step.end(), each);
    else
        std::for_each(step.rbegin(), step.rend(), each);
    m_applying = false;
}

bool UndoHistory::undo()
{
    if (m_undo.empty() || m_depth > 0) return false;
    m_lastWasTyped = false;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    apply(step, false);
    m_redo.push_back(std::move(step));
    return true;
}

bool UndoHistory::redo()
{
    if (m_redo.empty() || m_depth > 0) return false;
    m_lastWasTyped = false;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    apply(step, true);
    m_undo.push_back(std::move(step));
    return true;
}

void UndoHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
    m_open.clear();
    m_held = 0;
    m_lastWasTyped = false;
    takeShadow();
}

std::size_t UndoHistory::memoryUsed() const { return m_held + m_shadow.capacity() + m_shadowMarks.capacity(); }

} // namespace quorvel::image
