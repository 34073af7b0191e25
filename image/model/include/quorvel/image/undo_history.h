// Undo and Redo over the chip image: the model tells every change, the
// history keeps what each one replaced. A step is one user action (a typed
// digit, a paste, a fill, a device Read); the oldest steps go when the
// history holds more than its byte budget or step count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "quorvel/image/image_model.h"
#include "quorvel/image/image_observer.h"

namespace quorvel::image {

class UndoHistory final : public ImageObserver {
public:
    static constexpr std::size_t kDefaultBudget = std::size_t(64) << 20; // bytes kept for steps
    static constexpr std::size_t kDefaultSteps = 200;

    explicit UndoHistory(ImageModel& image, std::size_t byteBudget = kDefaultBudget,
                         std::size_t maxSteps = kDefaultSteps);
    ~UndoHistory() override;
    UndoHistory(const UndoHistory&) = delete;
    UndoHistory& operator=(const UndoHistory&) = delete;

    // Every change between begin and end is one step (nested pairs count
    // once); a change outside any pair is a step of its own, except that
    // bytes typed one after another into the same byte (its two digits) are
    // one step.
    void beginStep();
    void endStep();

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    bool undo();
    bool redo();
    // Forgets every step (a new chip, a file opened): the image as it is now
    // is where undoing stops.
    void clear();

    std::size_t steps() const { return m_undo.size(); }
    // What the history holds: its steps and its copy of the image.
    std::size_t memoryUsed() const;

    // ImageObserver
    void imageReplaced() override;
    void byteChanged(std::uint32_t offset, std::uint8_t before, std::uint8_t after) override;
    void markChanged(std::uint32_t offset, bool before, bool after) override;
    void rangeChanged(std::uint32_t first, std::uint32_t count) override;

private:
    // Bytes and marks of [first, first + before.size()) before and after.
    struct Change {
        std::uint32_t first = 0;
        std::vector<std::uint8_t> beforeBytes, afterBytes;
        std::vector<bool> beforeMarks, afterMarks;
        std::size_t size() const { return beforeBytes.size() * 2 + beforeMarks.size() / 4; }
    };
    using Step = std::vector<Change>;

    void record(Change change);
    void push(Step step);
    void apply(const Step& step, bool forward);
    void takeShadow();
    std::vector<bool> shadowMarks(std::uint32_t first, std::uint32_t count) const;
    std::vector<bool> modelMarks(std::uint32_t first, std::uint32_t count) const;
    static std::size_t sizeOf(const Step& step);

    ImageModel& m_image;
    const std::size_t m_budget;
    const std::size_t m_maxSteps;
    std::vector<std::uint8_t> m_shadow;      // the image's bytes as the history last saw them
    std::vector<std::uint8_t> m_shadowMarks; // and its mark bitmap
    std::vector<Step> m_undo, m_redo;        // oldest first
    std::size_t m_held = 0;                  // bytes in m_undo and m_redo
    Step m_open;
    int m_depth = 0;
    bool m_applying = false;
    bool m_lastWasTyped = false; // the newest step is one byte changed outside a pair
};

} // namespace quorvel::image
