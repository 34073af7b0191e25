// The program's ini files, read and written by section and key:
// "[section]" lines followed by "key=value" lines, sections and keys compared
// without regard to case, decimal integers, a missing key giving the default.
//
// Every read looks at the file as it is now (several stores may share one
// file). Every write rewrites the whole file through a temporary file and a
// rename in the same folder, so a crash never leaves half a file behind, and
// a failed write leaves the old file as it was. The user's own arrangements
// hold: a symbolic link is written through to its file, a read-only file is
// not written, and a file the user may write in a folder they may not is
// written in place.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::platform {

class ProfileStore {
public:
    ProfileStore() = default;
    explicit ProfileStore(std::string path) : m_path(std::move(path)) {}

    void setPath(std::string path) { m_path = std::move(path); }
    const std::string& path() const { return m_path; }

    // The text after "key=", blanks at both ends removed, and a matching
    // pair of double or single quotes around it; def when the file, the
    // section or the key is missing. Of duplicate sections or keys the first
    // one counts.
    std::string getString(std::string_view section, std::string_view key,
                          std::string_view def = {}) const;

    // Decimal with an optional sign, read up to the first non-digit ("0x10"
    // reads 0, "abc" reads 0, "12abc" reads 12), wrapping at 32 bits; def
    // when the key is missing.
    int getInt(std::string_view section, std::string_view key, int def) const;

    // Update the key's line in place (the first one, in the first section of
    // that name), keeping every other line as it was; a new key goes after
    // the last key line of its section, a new section at the end of the file.
    // A value is cut at its first line break so that it cannot add lines.
    // Returns false, with the file untouched, when the file cannot be
    // rewritten or when the section or key cannot be stored (empty, a line
    // break, "]" in a section, "=" in a key).
    bool writeString(std::string_view section, std::string_view key, std::string_view value);
    bool writeInt(std::string_view section, std::string_view key, int value);

    // Between beginBatch() and commitBatch() writes (and reads) go to a copy
    // held in memory; commitBatch() writes the file once and tells whether
    // that worked. A batch with a failed write (bad key) does not commit.
    void beginBatch();
    bool commitBatch();
    bool inBatch() const { return m_inBatch; }

    // Why the last write of the file failed ("the file is read-only", ...).
    const std::string& lastError() const { return m_error; }

private:
    struct Lines {
        std::vector<std::string> text; // without line ends
        bool crlf = false;             // the file used CR LF; we keep it
        bool bom = false;              // the file began with a UTF-8 byte-order mark; we keep it
        bool complete = true;          // false: the file is there but could not be read
    };

    Lines load() const;
    bool store(const Lines& lines) const;
    static bool update(Lines& lines, std::string_view section, std::string_view key,
                       std::string_view value);

    std::string m_path;
    bool m_inBatch = false;
    bool m_batchFailed = false;
    Lines m_batch;
    mutable std::string m_error;
};

} // namespace quorvel::platform
