#include "quorvel/dialogs/buffer_commands.h"

#include <QMessageBox>

#include "quorvel/dialogs/buffer_dialog.h"
#include "quorvel/image/buffer_ops.h"
#include "quorvel/module_abi.h"
#include "quorvel/platform/message_box.h"

namespace quorvel::dialogs {
namespace {

// The value from the "Buffer" dialog, or none after Cancel.
bool askValue(QWidget* parent, const char* label, std::uint8_t& value) {
    CBufferDlg dialog(parent);
    dialog.m_label = label;
    if (dialog.exec() != QDialog::Accepted) return false;
    value = std::uint8_t(dialog.m_value);
    return true;
}

void showOwnedBox(QWidget* parent, const char* caption, const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(caption), QString::fromStdString(text), QMessageBox::Ok,
                    parent);
    box.exec();
}

}  // namespace

bool runFillBuffer(QWidget* parent, platform::ImageOwner& image, std::uint32_t size) {
    std::uint8_t value;
    if (!askValue(parent, "Fill", value)) return false;
    image::fillImage(image, size, value);
    return true;
}

bool runXorBuffer(QWidget* parent, platform::ImageOwner& image, std::uint32_t size) {
    std::uint8_t value;
    if (!askValue(parent, "Xor", value)) return false;
    image::xorImage(image, size, value);
    return true;
}

void runSwapBytes(platform::ImageOwner& image, std::uint32_t size) { image::swapImageBytes(image, size); }

void showCheckSum(platform::ImageOwner& image, std::uint32_t size) {
    platform::messageBox("Check sum (the bytes added up, 16 bits): " +
                             image::checksumText(image::imageChecksum(image, size)),
                         QV_MB_OK);
}

void showCrc32(QWidget* parent, platform::ImageOwner& image, std::uint32_t size) {
    showOwnedBox(parent, "CRC32", image::crc32BoxText(image::imageCrc32(image, size)));
}

void showMd5(QWidget* parent, platform::ImageOwner& image, std::uint32_t size) {
    showOwnedBox(parent, "MD5", image::md5Text(image::imageMd5(image, size)));
}

}  // namespace quorvel::dialogs
