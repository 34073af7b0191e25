#include "quorvel/platform/dynlib.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quorvel::platform {

namespace {

#if UINTPTR_MAX > 0xFFFFFFFFu
using Header = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char kClass = ELFCLASS64;
constexpr const char* kBits = "64-bit";
#else
using Header = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char kClass = ELFCLASS32;
constexpr const char* kBits = "32-bit";
#endif

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char kByteOrder = ELFDATA2LSB;
#else
constexpr unsigned char kByteOrder = ELFDATA2MSB;
#endif

#if defined(__x86_64__)
constexpr int kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr int kMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr int kMachine = EM_386;
#elif defined(__arm__)
constexpr int kMachine = EM_ARM;
#elif defined(__riscv)
constexpr int kMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr int kMachine = EM_PPC64;
#else
constexpr int kMachine = -1;  // not checked
#endif

std::string cutShort(std::uint64_t size, const std::string& what, std::uint64_t end) {
    return "the file is cut short: " + what + " ends at byte " + std::to_string(end) + " but the file has " +
           std::to_string(size) + " bytes (a damaged or partly copied file)";
}

bool readAt(int fd, void* into, std::size_t length, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(into);
    while (length > 0) {
        const ssize_t n = ::pread(fd, bytes, length, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= std::size_t(n);
        offset += std::uint64_t(n);
    }
    return true;
}

// The dynamic loader maps every loadable segment and touches it: a segment
// that reaches past the end of the file ends the process with SIGBUS, so
// such a file must be refused before dlopen sees it.
std::string checkElfFile(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return "not a regular file";
    const std::uint64_t size = std::uint64_t(info.st_size);

    // As much of the identification as there is: a file that starts as an
    // ELF file and stops is cut short, one that starts otherwise is none.
    unsigned char ident[EI_NIDENT] = {};
    const std::size_t have = size < EI_NIDENT ? std::size_t(size) : std::size_t(EI_NIDENT);
    if (!readAt(fd, ident, have, 0)) return "cannot read the ELF header";
    if (std::memcmp(ident, ELFMAG, have < SELFMAG ? have : SELFMAG) != 0)
        return "not a shared library (no ELF header)";
    if (size < sizeof(Header)) return cutShort(size, "the ELF header", sizeof(Header));
    if (ident[EI_CLASS] != kClass)
        return std::string("a ") + (ident[EI_CLASS] == ELFCLASS32 ? "32-bit" : "64-bit") +
               " library; this program is " + kBits;
    if (ident[EI_DATA] != kByteOrder) return "a library for the other byte order";

    Header header {};
    if (!readAt(fd, &header, sizeof header, 0)) return "cannot read the ELF header";
    if (header.e_type != ET_DYN) return "not a shared library (ELF type " + std::to_string(header.e_type) + ")";
    if (kMachine >= 0 && header.e_machine != kMachine)
        return "a library for another processor (ELF machine " + std::to_string(header.e_machine) +
               ", this one is " + std::to_string(kMachine) + ")";
    if (header.e_phnum == 0) return "no program headers";
    if (header.e_phentsize != sizeof(ProgramHeader))
        return "program headers of " + std::to_string(header.e_phentsize) + " bytes, not " +
               std::to_string(sizeof(ProgramHeader));
    const std::uint64_t tableEnd = std::uint64_t(header.e_phoff) + std::uint64_t(header.e_phnum) * sizeof(ProgramHeader);
    if (header.e_phoff > size || tableEnd > size) return cutShort(size, "the program header table", tableEnd);

    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment {};
        if (!readAt(fd, &segment, sizeof segment, header.e_phoff + std::uint64_t(i) * sizeof segment))
            return "cannot read program header " + std::to_string(i);
        if (segment.p_type != PT_LOAD) continue;
        const std::uint64_t end = std::uint64_t(segment.p_offset) + std::uint64_t(segment.p_filesz);
        if (segment.p_offset > size || end < segment.p_offset || end > size)
            return cutShort(size, "loadable segment " + std::to_string(i), end);
    }
    return {};
}

}  // namespace

std::string sharedObjectProblem(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};  // the loader says why it cannot open it
    std::string problem = checkElfFile(fd);
    ::close(fd);
    return problem;
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool DynamicLibrary::open(const std::string& path) {
    close();
    m_error.clear();
    // A bare name is the loader's to find; its files are the system's own.
    if (path.find('/') != std::string::npos) {
        if (const std::string problem = sharedObjectProblem(path); !problem.empty()) {
            m_error = path + ": " + problem;
            return false;
        }
    }
    dlerror();
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* why = dlerror();
        m_error = why ? why : "cannot load " + path;
        return false;
    }
    return true;
}

void DynamicLibrary::close() {
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}

void* DynamicLibrary::symbol(const char* name) const {
    if (!m_handle) {
        m_error = "no library loaded";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address) {
        const char* why = dlerror();
        m_error = why ? why : std::string("no export ") + name;
    }
    return address;
}

} // namespace quorvel::platform
