#include "quorvel/hexedit/image_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>

#include "quorvel/host/services.h"
#include "quorvel/module_abi.h"

namespace quorvel::hexedit {

namespace {

void cantOpen(const QString& path)
{
    host::serviceMessage(QV_MB_OK, "Can't open file: %s", QFileInfo(path).fileName().toLocal8Bit().constData());
}

} // namespace

std::optional<std::vector<std::uint8_t>> readImageFile(const QString& path, std::uint32_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        cantOpen(path);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(size);
    qint64 got = 0;
    while (got < qint64(size)) {
        const qint64 n = file.read(reinterpret_cast<char*>(bytes.data()) + got, qint64(size) - got);
        if (n <= 0) break;
        got += n;
    }
    if (got < qint64(size)) {
        host::serviceMessage(QV_MB_OK, "Error reading %i bytes", int(size));
        return std::nullopt;
    }
    return bytes;
}

bool writeImageFile(const QString& path, const std::uint8_t* data, std::uint32_t size)
{
    // A device or pipe the user picked is written as it is: replacing it by
    // a new regular file would destroy the node.
    const QFileInfo target(QFileInfo(path).canonicalFilePath());
    const bool special = target.exists() && !target.isFile() && !target.isDir();
    std::unique_ptr<QFileDevice> file;
    if (special)
        file = std::make_unique<QFile>(target.filePath());
    else
        file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        cantOpen(path);
        return false;
    }
    const qint64 written = file->write(reinterpret_cast<const char*>(data), qint64(size));
    bool ok = written == qint64(size);
    if (auto* save = dynamic_cast<QSaveFile*>(file.get())) {
        if (ok)
            ok = save->commit(); // the old file is replaced only now
        else
            save->cancelWriting();
    } else {
        ok = file->flush() && ok;
        file->close();
    }
    if (!ok) {
        host::serviceMessage(QV_MB_OK, "Error writing %i bytes", int(size));
        return false;
    }
    return true;
}

} // namespace quorvel::hexedit
