#include "quorvel/dialogs/dialog_template.h"

namespace quorvel::dialogs {
namespace {

class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& out) : out_(out) {}
    void u16(std::uint16_t v) {
        out_[at_++] = std::uint8_t(v);
        out_[at_++] = std::uint8_t(v >> 8);
    }
    void u32(std::uint32_t v) {
        u16(std::uint16_t(v));
        u16(std::uint16_t(v >> 16));
    }
    void text(const std::string& s) {
        for (unsigned char c : s) u16(c);
        u16(0);
    }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t at_ = 0;
};

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t length) : data_(data), length_(length) {}
    bool u16(std::uint16_t& v) {
        if (at_ + 2 > length_) return false;
        v = std::uint16_t(data_[at_] | data_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    bool u32(std::uint32_t& v) {
        std::uint16_t lo, hi;
        if (!u16(lo) || !u16(hi)) return false;
        v = lo | std::uint32_t(hi) << 16;
        return true;
    }
    bool s16(std::int16_t& v) {
        std::uint16_t u;
        if (!u16(u)) return false;
        v = std::int16_t(u);
        return true;
    }
    bool text(std::string& s) {
        for (std::uint16_t unit; u16(unit);) {
            if (unit == 0) return true;
            s += char(unit & 0xFF);
        }
        return false;
    }

private:
    const std::uint8_t* data_;
    std::size_t length_;
    std::size_t at_ = 0;
};

}  // namespace

std::size_t dialogTemplateSize(const DialogTemplateHeader& h) {
    return 28 + 2 * h.caption.size() + 2 * h.faceName.size();
}

std::vector<std::uint8_t> buildDialogTemplate(const DialogTemplateHeader& h) {
    std::vector<std::uint8_t> block(dialogTemplateSize(h), 0);
    Writer w(block);
    w.u32(h.style);
    w.u32(h.exStyle);
    w.u16(h.controlCount);
    w.u16(std::uint16_t(h.x));
    w.u16(std::uint16_t(h.y));
    w.u16(std::uint16_t(h.cx));
    w.u16(std::uint16_t(h.cy));
    w.u16(0);  // no menu
    w.u16(0);  // the predefined dialog class
    w.text(h.caption);
    w.u16(h.fontSize);
    w.text(h.faceName);
    return block;
}

std::optional<DialogTemplateHeader> parseDialogTemplate(const std::uint8_t* data, std::size_t length) {
    DialogTemplateHeader h;
    Reader r(data, length);
    std::uint16_t menu, windowClass;
    if (!r.u32(h.style) || !r.u32(h.exStyle) || !r.u16(h.controlCount) || !r.s16(h.x) || !r.s16(h.y) ||
        !r.s16(h.cx) || !r.s16(h.cy) || !r.u16(menu) || !r.u16(windowClass) || menu || windowClass ||
        !r.text(h.caption) || !r.u16(h.fontSize) || !r.text(h.faceName))
        return std::nullopt;
    return h;
}

}  // namespace quorvel::dialogs
